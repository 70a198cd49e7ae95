#pragma once
#include "store/ScoreStore.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace vc::scored {

// The table's replies, rendered once per change of the database instead of once per request.
//
// A request first looks through the reader's watch (TableWatch): when its mark is the one taken
// before the last check read the table, nothing was committed since, and the replies that check
// left are this request's, with no lock waited on and no database asked. Otherwise one check at
// a time asks whether the table may have changed since it was rendered (SQLite:
// PRAGMA data_version, a look at the WAL's index, and whether the files were replaced;
// PostgreSQL: this instance's own commits, and a fresh read once a second for the others'); only
// then is the table read again and rendered anew. Requests that arrive while a check runs wait
// for the next one, which starts after they arrived, and all share its answer: a read still sees
// everything committed before it came, while fifty readers cost one check instead of fifty
// checks contending for the same locks. A database that cannot be read is an error, never a
// stale table.
class TableCache {
public:
    struct Replies {
        std::string body; // the game's "@" groups
        std::string page; // the public page, every row with its verified mark
    };

    // verifiedOnly: the game's table lists only the verified rows (the page lists them all).
    TableCache(ScoreStore& store, int rows, bool verifiedOnly = false);
    ~TableCache();
    TableCache(const TableCache&) = delete;
    TableCache& operator=(const TableCache&) = delete;

    // The replies for the table as committed now; null with error when it cannot be read.
    std::shared_ptr<const Replies> current(std::string& error);

private:
    // What the last good check left, with the mark its watch gave before it read the table.
    struct Seen {
        std::shared_ptr<const Replies> replies;
        std::shared_ptr<const TableWatch> watch;
        TableMark mark{};
    };

    // The last check's replies when its watch tells that nothing was committed since; else null.
    std::shared_ptr<const Replies> unchanged();
    // Runs one check; called by one thread at a time, without mutex_ held.
    bool refresh(std::string& error);
    void see(std::shared_ptr<const Seen> seen);

    ScoreStore& store_;
    const int rows_;
    const bool verifiedOnly_;
    // Only the reader's own thread (the one running the check) touches these.
    std::unique_ptr<TableReader> reader_;
    bool versionKnown_ = false;
    std::int64_t version_ = 0;
    std::shared_ptr<const Replies> replies_;

    std::mutex mutex_; // the fields below
    std::condition_variable checked_;
    bool checking_ = false;
    std::uint64_t checksStarted_ = 0;
    std::uint64_t checksFinished_ = 0;
    std::shared_ptr<const Replies> answer_; // the last finished check's answer; null when it failed
    std::string answerError_;

    std::mutex seenMutex_; // held only to copy or replace the pointer
    std::shared_ptr<const Seen> seen_;
};

} // namespace vc::scored
