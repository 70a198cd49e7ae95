#pragma once
#include "store/ScoreStore.h"

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace vc::scored {

// Group commit. Request threads hand their submissions to one writer thread, which commits all
// that are waiting in one transaction, then hands the batch to the syncing threads and goes on
// with the next: one batch waits for the disk while the next is written. A syncing thread makes
// every batch written so far durable at once (one sync of the WAL) and answers each
// submission; none is answered before its own commit is on disk, or has failed. There are two:
// the disk serves a second sync beside the first, so a batch written while one sync is under
// way need not wait for it to end before its own begins. Each request thread waits on a signal
// of its own: woken together on one, fifty threads would queue for its lock one by one while
// the next batch waits for them.
class SubmissionBatcher {
public:
    static constexpr std::size_t maxBatch = 256;
    static constexpr std::size_t syncingThreads = 2;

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
    // A committed batch on its way to the disk; toSync is false when the store has finished it.
    struct Written {
        std::vector<Pending> pending;
        bool toSync = false;
        std::uint64_t written = 0;
    };
    void write();
    void sync();
    static void answer(const std::vector<Pending>& pending);

    ScoreStore& store_;
    std::mutex mutex_;
    std::condition_variable pending_;
    std::vector<Pending> queue_;
    bool stopping_ = false;

    std::mutex writtenMutex_;
    std::condition_variable writtenReady_;
    std::vector<Written> written_;
    bool writerDone_ = false;

    std::array<std::thread, syncingThreads> syncers_;
    std::thread writer_;
};

} // namespace vc::scored
