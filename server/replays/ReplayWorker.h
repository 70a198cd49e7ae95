#pragma once
#include "replays/ReplayVerifier.h"
#include "store/ScoreStore.h"
#include "ops/ServiceMetrics.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vc::scored {

// Checks uploaded replays one at a time, on a thread of its own, with the game's replay tool as
// a bounded child process. The queue is the database's: replays wait there as "queued", so one
// that was waiting, or being checked, when the service stopped is checked after its restart; a
// worker claims the one it checks, so service instances sharing a database check each once.
// Request threads only store a replay and wake the worker; they never wait for a check.
class ReplayWorker {
public:
    ReplayWorker(ScoreStore& store, ServiceMetrics& metrics, ReplayVerifierLimits limits);
    // A check in progress is abandoned (the tool killed); its replay stays queued.
    ~ReplayWorker();
    ReplayWorker(const ReplayWorker&) = delete;
    ReplayWorker& operator=(const ReplayWorker&) = delete;

    // A replay was queued.
    void wake();

private:
    void run();
    void check(const QueuedReplay& replay);
    // Sleeps until woken, stopped or the time has passed.
    void pause(std::chrono::seconds time);

    ScoreStore& store_;
    ServiceMetrics& metrics_;
    const ReplayVerifierLimits limits_;
    std::mutex mutex_;
    std::condition_variable wakeUp_;
    bool woken_ = false;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// The verdict stored for a tool's report on a replay uploaded as name and score.
ReplayCheck judgeReplay(const ReplayVerifierResult& result, const std::string& name, std::int64_t score);

} // namespace vc::scored
