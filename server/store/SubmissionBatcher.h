#pragma once
#include "store/ScoreStore.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace vc::scored {

// Group commit. Request threads hand their submissions to one writer thread, which stores all
// that are waiting in one transaction and answers each once that commit has returned: one sync
// of the disk for the whole group, however many came while the last one was under way.
class SubmissionBatcher {
public:
    static constexpr std::size_t maxBatch = 256;

    explicit SubmissionBatcher(ScoreStore& store);
    // Every submission already handed over is stored and answered first.
    ~SubmissionBatcher();
    SubmissionBatcher(const SubmissionBatcher&) = delete;
    SubmissionBatcher& operator=(const SubmissionBatcher&) = delete;

    // Blocks until the submission is stored or has failed; its fields then tell which.
    void submit(Submission& submission);

private:
    // On the stack of the request thread that waits for it.
    struct Waiting {
        Submission* submission;
        std::mutex mutex;
        std::condition_variable answered;
        bool done = false;
    };
    void write();

    ScoreStore& store_;
    std::mutex mutex_;
    std::condition_variable pending_;
    std::vector<Waiting*> queue_;
    bool stopping_ = false;
    std::thread writer_;
};

} // namespace vc::scored
