/*
 * Passes submissions from many threads through one queue to a single writer thread and wakes each
 * caller once its batch is done. mutex_ guards the queue and the stop flag, while each Waiter has
 * a lock of its own; the two are never held together.
 */
#include "SubmissionBatcher.h"

#include <algorithm>

namespace vc::scored {

// writer_ is the last member, so everything run() uses is constructed before the thread starts.
SubmissionBatcher::SubmissionBatcher(ScoreStore& store) : store_(store), writer_([this] { run(); }) {}

SubmissionBatcher::~SubmissionBatcher() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    pending_.notify_one();
    writer_.join();
}

void SubmissionBatcher::submit(Submission& submission) {
    // A request thread waits for one submission at a time.
    thread_local Waiter waiter;
    waiter.done = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back({&submission, &waiter});
    }
    pending_.notify_one();
    std::unique_lock<std::mutex> lock(waiter.mutex);
    waiter.answered.wait(lock, [] { return waiter.done; });
}

void SubmissionBatcher::run() {
    std::vector<Pending> taken;
    std::vector<Submission*> batch;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            pending_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return; // stopping, and nothing left to store
            // No waiting for more: what arrives during this commit makes the next batch.
            const std::size_t count = std::min(queue_.size(), maxBatch);
            // With 600 waiting and no newcomers, batches of 256, 256 and 88 follow, oldest first.
            taken.assign(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count));
            queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count));
        }
        batch.clear();
        for (const Pending& pending : taken) batch.push_back(pending.submission);
        store_.addSubmissions(batch);
        for (const Pending& pending : taken) {
            {
                std::lock_guard<std::mutex> lock(pending.waiter->mutex);
                // The submission is not touched after this: its caller may return from submit() at
                // once.
                pending.waiter->done = true;
            }
            pending.waiter->answered.notify_one();
        }
    }
}

} // namespace vc::scored
