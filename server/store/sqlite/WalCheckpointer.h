#pragma once
#include "store/FileIdentity.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace vc::scored {

// SQLite's smallest page, the one a new score database is made with.
constexpr int smallestPageSize = 512;

// Copies the WAL's commits into the database file on a thread and a connection of its own, so
// that the writer never stops for it: a checkpoint writes and syncs megabytes, milliseconds in
// which every waiting submission would wait longer. The writing connection asks for one after
// its commits (afterCommit, its WAL hook). The WAL can only start over from its beginning when
// the writer itself finds all of it copied, so once it is restart frames long the writer copies
// the last few commits itself; and once it is backstop frames long, should this thread be
// falling behind, every commit of the writer copies what it can, as SQLite's own would.
//
// It only works on the files it found at the path, and opens them again when those change or
// when the writer has opened its connection again (generation).
class WalCheckpointer {
public:
    // Each start-over stops the writer for a few milliseconds, and the longer the stretch of WAL a
    // checkpoint copies, the more of its pages many commits changed and it writes only once (the
    // checkpoints' writes into the database file are most of what the disk does). So the WAL is
    // let grow to 128 MiB (twice that at most), whatever the page size, with a checkpoint every
    // quarter of that: under a full load of submissions, some 6 per cent more of them each
    // second than with 64 MiB and a checkpoint every 4 MiB, and a lower p99.
    static constexpr long long restartBytes = 128LL << 20;
    static constexpr int checkpointsPerRestart = 4;
    struct Lengths {
        int request, restart, backstop; // in frames
    };
    static constexpr Lengths lengthsFor(int pageSize) {
        const int page = pageSize > smallestPageSize ? pageSize : smallestPageSize;
        const int restart = static_cast<int>(restartBytes / page);
        return {restart / checkpointsPerRestart, restart, 2 * restart};
    }

    WalCheckpointer(std::string path, std::function<unsigned()> generation);
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // For sqlite3_wal_hook on the writing connection, with this checkpointer as its argument.
    static int afterCommit(void* checkpointer, sqlite3* db, const char* schema, int frames);
    // The writing connection's page size, once it has opened the file.
    void usePageSize(int pageSize) { pageSize_ = pageSize; }

private:
    void request();
    void run();
    // A connection on the files now at the path, opened afresh when needed; false when none.
    bool connect();
    void disconnect();
    bool filesMoved() const;

    const std::string path_;
    const std::function<unsigned()> generation_;
    sqlite3* db_ = nullptr;
    unsigned openedAt_ = 0;
    FileIdentity database_, wal_;
    // How far into the WAL the last checkpoint copied.
    std::atomic<int> backfilled_{0};
    std::atomic<int> pageSize_{smallestPageSize};
    std::atomic<bool> finishWanted_{false};

    std::mutex mutex_;
    std::condition_variable wanted_;
    bool requested_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace vc::scored
