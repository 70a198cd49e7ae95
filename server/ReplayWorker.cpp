#include "ReplayWorker.h"

#include "ServiceLog.h"

#include <cstdio>

namespace vc::scored {
namespace {

// When the tool cannot be started, or the database fails, the replays wait and are tried again.
constexpr std::chrono::seconds retryAfter{30};
// Queued replays are looked for now and then even unwoken: another process may have queued them.
constexpr std::chrono::seconds lookAgainAfter{60};

std::string seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

} // namespace

ReplayCheck judgeReplay(const ReplayToolResult& result, const std::string& name, std::int64_t score) {
    ReplayCheck check;
    check.build = result.build;
    if (!result.reported) {
        check.status = ReplayStatus::refused;
        check.reason = result.failure;
        return check;
    }
    check.status = result.verdict;
    check.reason = result.reason;
    // The tool proves what the replay holds; it must also be the submission it was sent for.
    if (result.verdict == ReplayStatus::verified && (result.name != name || result.score != score)) {
        check.status = ReplayStatus::mismatch;
        check.reason = "the replay is " + result.name + "'s game of " + std::to_string(result.score) +
                       ", sent for " + name + "'s " + std::to_string(score);
    }
    return check;
}

ReplayWorker::ReplayWorker(ScoreStore& store, ReplayToolLimits limits)
    : store_(store), limits_(std::move(limits)), thread_([this] { run(); }) {}

ReplayWorker::~ReplayWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wakeUp_.notify_all();
    thread_.join();
}

void ReplayWorker::wake() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        woken_ = true;
    }
    wakeUp_.notify_all();
}

void ReplayWorker::pause(std::chrono::seconds time) {
    std::unique_lock<std::mutex> lock(mutex_);
    wakeUp_.wait_for(lock, time, [this] { return woken_ || stopping_; });
    woken_ = false;
}

void ReplayWorker::run() {
    while (!stopping_) {
        QueuedReplay replay;
        std::string error;
        {
            // Woken before the look: a replay queued during it is looked for again.
            std::lock_guard<std::mutex> lock(mutex_);
            woken_ = false;
        }
        if (store_.nextQueuedReplay(replay, error)) {
            check(replay);
            continue;
        }
        if (!error.empty()) {
            logLine("replay queue: database: " + error);
            pause(retryAfter);
            continue;
        }
        pause(lookAgainAfter);
    }
}

void ReplayWorker::check(const QueuedReplay& replay) {
    const ReplayToolResult result = runReplayTool(limits_, replay.bytes, stopping_);
    if (stopping_) return;
    const std::string which = "replay " + std::to_string(replay.id) + " of " + forLog(replay.name) + " " +
                              std::to_string(replay.score);
    if (result.notStarted) {
        logLine(which + " waits: " + result.failure);
        pause(retryAfter);
        return;
    }
    const ReplayCheck check = judgeReplay(result, replay.name, replay.score);
    logLine(which + ": " + check.status + (check.reason.empty() ? "" : " (" + forLog(check.reason, 200) + ")") +
            ", " + seconds(result.wallSeconds) + " s wall, " + seconds(result.cpuSeconds) + " s CPU");
    std::string error;
    if (!store_.finishReplay(replay.id, check, error)) {
        logLine(which + ": its check could not be stored: " + error);
        pause(retryAfter);
    }
}

} // namespace vc::scored
