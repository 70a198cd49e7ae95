#include "store/sqlite/WalCheckpointer.h"

#include <sqlite3.h>

namespace vc::scored {

WalCheckpointer::WalCheckpointer(std::string path, std::function<unsigned()> generation)
    : path_(std::move(path)), generation_(std::move(generation)), thread_([this] { run(); }) {}

WalCheckpointer::~WalCheckpointer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wanted_.notify_one();
    thread_.join();
}

int WalCheckpointer::afterCommit(void* checkpointer, sqlite3* db, const char* schema, int frames) {
    auto& self = *static_cast<WalCheckpointer*>(checkpointer);
    const Lengths lengths = lengthsFor(self.pageSize_);
    int backfilled = self.backfilled_.load();
    if (backfilled > frames) backfilled = 0; // the WAL has started over since
    // The WAL starts over only at a write that began with all of it in the database file, and
    // commits go on while this thread copies. So once it is long, right after this thread's
    // copy, the writer copies the few commits since itself, and its next write starts it over.
    const bool finish = frames >= lengths.restart && self.finishWanted_.exchange(false);
    if (finish || frames >= lengths.backstop) {
        int log = 0, copied = 0;
        const int rc = sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, &log, &copied);
        if (rc == SQLITE_OK) self.backfilled_ = copied;
        else if (finish) self.finishWanted_ = true; // this thread was copying: next time
    } else if (frames - backfilled >= lengths.request) {
        self.request();
    }
    return SQLITE_OK;
}

void WalCheckpointer::request() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (requested_) return;
        requested_ = true;
    }
    wanted_.notify_one();
}

void WalCheckpointer::run() {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wanted_.wait(lock, [this] { return stopping_ || requested_; });
            if (stopping_) break;
            requested_ = false;
        }
        // Passive: it copies what no reader still needs and never holds up a commit. A failure
        // (busy, a file gone) leaves the commits in the WAL, where they are just as safe.
        int log = 0, copied = 0;
        if (connect() &&
            sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_PASSIVE, &log, &copied) == SQLITE_OK) {
            backfilled_ = copied;
            if (log >= lengthsFor(pageSize_).restart) finishWanted_ = true;
        }
    }
    disconnect();
}

bool WalCheckpointer::filesMoved() const {
    return !(FileIdentity::of(path_) == database_) || !(FileIdentity::of(path_ + "-wal") == wal_);
}

bool WalCheckpointer::connect() {
    if (db_ && openedAt_ == generation_() && !filesMoved()) return true;
    disconnect();
    const unsigned generation = generation_();
    const FileIdentity database = FileIdentity::of(path_);
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        disconnect();
        return false;
    }
    // Never the one to delete the WAL on closing: it deletes by name, and the name may by then
    // be another file's.
    int persist = 1;
    sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    // A read opens the WAL; only then are both files known to be the ones this connection holds.
    if (sqlite3_exec(db_, "PRAGMA schema_version", nullptr, nullptr, nullptr) != SQLITE_OK ||
        !(FileIdentity::of(path_) == database)) {
        disconnect();
        return false;
    }
    database_ = database;
    wal_ = FileIdentity::of(path_ + "-wal");
    openedAt_ = generation;
    return wal_.exists;
}

void WalCheckpointer::disconnect() {
    sqlite3_close(db_);
    db_ = nullptr;
}

} // namespace vc::scored
