#pragma once
#include "ScoreStore.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace vc::scored {

// Group commit. Request threads hand their submissions to one writer thread, which commits all
// that are waiting in one transaction (one sync of the WAL), then answers each. A submission is
// answered only once its own commit is on disk, or has failed. Each request thread waits on a
// signal of its own: woken together on one, fifty threads would queue for its lock one by one
// while the next batch waits for them.
class SubmissionBatcher {
public:
    static constexpr std::size_t maxBatch = 256;

    explicit SubmissionBatcher(ScoreStore& store);
    // Every submission already handed over is committed and answered first.
    ~SubmissionBatcher();
    SubmissionBatcher(const SubmissionBatcher&) = delete;
    SubmissionBatcher& operator=(const SubmissionBatcher&) = delete;

    // Blocks until the submission is stored or has failed; its fields then tell which.
    void submit(Submission& submission);

private:
    struct Waiter {
        std::mutex mutex;
        std::condition_variable answered;
        bool done = false;
    };
    struct Pending {
        Submission* submission;
        Waiter* waiter;
    };
    void run();

    ScoreStore& store_;
    std::mutex mutex_;
    std::condition_variable pending_;
    std::vector<Pending> queue_;
    bool stopping_ = false;
    std::thread writer_;
};

} // namespace vc::scored
