#include "replays/ReplayWorker.h"

#include "ops/ServiceLog.h"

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

// The build and the reason come from the replay's own bytes by way of the tool: kept as
// printable ASCII and short, so that any database takes them and no page or log is bent.
std::string storable(const std::string& text) {
    constexpr std::size_t longest = 200;
    std::string out;
    for (char c : text.substr(0, longest)) out += c >= 0x20 && c < 0x7f ? c : '?';
    return out;
}

} // namespace

ReplayCheck judgeReplay(const ReplayVerifierResult& result, const std::string& name, std::int64_t score) {
    ReplayCheck check;
    check.build = storable(result.build);
    if (!result.reported) {
        check.status = ReplayStatus::refused;
        check.reason = storable(result.failure);
        return check;
    }
    check.status = result.verdict;
    check.reason = storable(result.reason);
    // The tool proves what the replay holds; it must also be the submission it was sent for.
    if (result.verdict == ReplayStatus::verified && (result.name != name || result.score != score)) {
        check.status = ReplayStatus::mismatch;
        check.reason = "the replay is " + storable(result.name) + "'s game of " + std::to_string(result.score) +
                       ", sent for " + name + "'s " + std::to_string(score);
    }
    return check;
}

ReplayWorker::ReplayWorker(ScoreStore& store, ServiceMetrics& metrics, ReplayVerifierLimits limits)
    : store_(store), metrics_(metrics), limits_(std::move(limits)), thread_([this] { run(); }) {}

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
        // A claim older than the longest check is a worker's that stopped without a word.
        if (store_.claimReplay(limits_.wallTime.count() + 60, replay, error)) {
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
    const ReplayVerifierResult result = runReplayVerifier(limits_, replay.bytes, stopping_);
    const std::string which = "replay " + std::to_string(replay.id) + " of " + forLog(replay.name) + " " +
                              std::to_string(replay.score);
    std::string error;
    // Not checked: it waits for the next worker, or this one after its pause.
    if (stopping_ || result.notStarted) {
        if (!store_.releaseReplay(replay.id, error)) logLine(which + ": could not be put back in the queue: " + error);
        if (stopping_) return;
        logLine(which + " waits: " + result.failure);
        pause(retryAfter);
        return;
    }
    const ReplayCheck check = judgeReplay(result, replay.name, replay.score);
    logLine(which + ": " + check.status + (check.reason.empty() ? "" : " (" + forLog(check.reason, 200) + ")") +
            ", " + seconds(result.wallSeconds) + " s wall, " + seconds(result.cpuSeconds) + " s CPU");
    if (!store_.finishReplay(replay.id, check, error)) {
        logLine(which + ": its check could not be stored: " + error);
        pause(retryAfter);
        return;
    }
    metrics_.replayChecked(check.status);
}

} // namespace vc::scored
