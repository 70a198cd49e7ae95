/*
 * Carries submissions from request threads through two stages: a writer thread has the store write
 * what is queued, then syncer threads have it sync what was written and wake the waiting request
 * threads. queue_ under mutex_ feeds the writer, written_ under writtenMutex_ feeds the syncers. A
 * batch with nothing to sync still passes through the second stage, where it is only answered.
 */
#include "store/SubmissionBatcher.h"

#include <algorithm>

namespace vc::scored {

SubmissionBatcher::SubmissionBatcher(ScoreStore& store) : store_(store) {
    for (std::thread& syncer : syncers_) syncer = std::thread([this] { sync(); });
    writer_ = std::thread([this] { write(); });
}

// writerDone_ is set only after the writer is joined, so no syncer can leave while a batch is
// still to come.
SubmissionBatcher::~SubmissionBatcher() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    pending_.notify_one();
    writer_.join();
    {
        std::lock_guard<std::mutex> lock(writtenMutex_);
        writerDone_ = true;
    }
    writtenReady_.notify_all();
    for (std::thread& syncer : syncers_) syncer.join();
}

void SubmissionBatcher::submit(Submission& submission) {
    // A request thread waits for one submission at a time.
    thread_local Waiter waiter;
    // The thread's last submission left this true; it must be cleared before the new one is
    // queued.
    waiter.done = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back({&submission, &waiter});
    }
    pending_.notify_one();
    std::unique_lock<std::mutex> lock(waiter.mutex);
    waiter.answered.wait(lock, [] { return waiter.done; });
}

void SubmissionBatcher::write() {
    std::vector<Submission*> batch;
    for (;;) {
        Written taken;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            pending_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return; // stopping, and nothing left to store
            // No waiting for more: what arrives during this commit makes the next batch.
            const std::size_t count = std::min(queue_.size(), maxBatch);
            // With 300 queued, 256 go now and the other 44 on the next turn, which finds the queue
            // filled and does not wait.
            taken.pending.assign(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count));
            queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count));
        }
        batch.clear();
        for (const Pending& pending : taken.pending) batch.push_back(pending.submission);
        taken.toSync = store_.writeSubmissions(batch, taken.written);
        {
            std::lock_guard<std::mutex> lock(writtenMutex_);
            written_.push_back(std::move(taken));
        }
        writtenReady_.notify_one();
    }
}

void SubmissionBatcher::sync() {
    std::vector<Written> taken;
    std::vector<Submission*> batch;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(writtenMutex_);
            writtenReady_.wait(lock, [this] { return writerDone_ || !written_.empty(); });
            if (written_.empty()) return; // the writer has stopped, and everything is answered
            taken.swap(written_);
        }
        // The batches written with the same value share one sync, in the order written.
        for (auto first = taken.begin(); first != taken.end();) {
            auto last = first + 1;
            // Three batches to sync, two written with one value and the third with another, take
            // two syncs.
            if (first->toSync) {
                while (last != taken.end() && last->toSync && last->written == first->written) ++last;
                batch.clear();
                for (auto it = first; it != last; ++it)
                    for (const Pending& pending : it->pending) batch.push_back(pending.submission);
                store_.syncSubmissions(batch, first->written);
            }
            for (auto it = first; it != last; ++it) answer(it->pending);
            first = last;
        }
        taken.clear();
    }
}

void SubmissionBatcher::answer(const std::vector<Pending>& pending) {
    for (const Pending& each : pending) {
        {
            // Set under the waiter's mutex, so the wakeup cannot fall between the waiting thread's
            // test of done and its sleep.
            std::lock_guard<std::mutex> lock(each.waiter->mutex);
            each.waiter->done = true;
        }
        each.waiter->answered.notify_one();
    }
}

} // namespace vc::scored
