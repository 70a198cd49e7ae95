/*
 * Passes submissions from many request threads to one writer as bare pointers, out through queue_
 * and back through done_, both guarded by mutex_. A caller stays blocked in submit until its
 * pointer comes back, which keeps the object alive meanwhile. The store runs with the mutex
 * released, so others can queue during a commit.
 */
#include "SubmissionBatcher.h"

#include <algorithm>

namespace vc::scored {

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
    std::unique_lock<std::mutex> lock(mutex_);
    queue_.push_back(&submission);
    pending_.notify_one();
    // Erasing the entry matters: a later submission may reuse this address and would otherwise
    // count as answered at once.
    answered_.wait(lock, [&] {
        const auto found = std::find(done_.begin(), done_.end(), &submission);
        if (found == done_.end()) return false;
        done_.erase(found);
        return true;
    });
}

void SubmissionBatcher::run() {
    std::vector<Submission*> batch;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            pending_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return; // stopping, and nothing left to store
            // No waiting for more: what arrives during this commit makes the next batch.
            const std::size_t taken = std::min(queue_.size(), maxBatch);
            // With 300 queued, this takes the oldest 256 and leaves 44 for the next round.
            batch.assign(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(taken));
            queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(taken));
        }
        store_.addSubmissions(batch);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_.insert(done_.end(), batch.begin(), batch.end());
        }
        answered_.notify_all();
    }
}

} // namespace vc::scored
