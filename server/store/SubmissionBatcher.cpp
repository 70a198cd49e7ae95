#include "store/SubmissionBatcher.h"

#include <algorithm>

namespace vc::scored {

SubmissionBatcher::SubmissionBatcher(ScoreStore& store) : store_(store), writer_([this] { write(); }) {}

SubmissionBatcher::~SubmissionBatcher() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    pending_.notify_one();
    writer_.join();
}

void SubmissionBatcher::submit(Submission& submission) {
    Waiting waiting{&submission, {}, {}, false};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(&waiting);
    }
    pending_.notify_one();
    std::unique_lock<std::mutex> lock(waiting.mutex);
    waiting.answered.wait(lock, [&waiting] { return waiting.done; });
}

void SubmissionBatcher::write() {
    std::vector<Waiting*> taken;
    std::vector<Submission*> batch;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            pending_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return; // stopping, and nothing left to store
            // No waiting for more: what arrives during this commit makes the next batch.
            const auto end = queue_.begin() + static_cast<std::ptrdiff_t>(std::min(queue_.size(), maxBatch));
            taken.assign(queue_.begin(), end);
            queue_.erase(queue_.begin(), end);
        }
        batch.clear();
        for (const Waiting* waiting : taken) batch.push_back(waiting->submission);
        store_.addSubmissions(batch);
        for (Waiting* waiting : taken) {
            // Told under its lock: once the lock is let go, the waiter may return, and its state
            // is gone with its stack.
            std::lock_guard<std::mutex> lock(waiting->mutex);
            waiting->done = true;
            waiting->answered.notify_one();
        }
    }
}

} // namespace vc::scored
