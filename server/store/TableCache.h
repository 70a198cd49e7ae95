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
// One check at a time asks the reader whether the table may have changed since it was rendered
// (SQLite: PRAGMA data_version on a connection of its own, which any commit changes, the
// service's or another program's; PostgreSQL: this instance's own commits, and a fresh read once
// a second for the others'); only then is the table read again and rendered anew. Requests that
// arrive while a check runs wait for the next one, which starts after they arrived, and all
// share its answer: a read still sees everything committed before it came, while fifty readers
// cost one check instead of fifty. A database that cannot be read is an error, never a stale
// table.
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
    // Runs one check; called by one thread at a time, without mutex_ held.
    bool refresh(std::string& error);

    ScoreStore& store_;
    const int rows_;
    const bool verifiedOnly_;
    // Only the thread running the check touches these.
    std::unique_ptr<TableReader> reader_;
    std::int64_t version_ = 0;
    std::shared_ptr<const Replies> replies_; // as of version_; null when none is rendered

    std::mutex mutex_; // the fields below
    std::condition_variable checked_;
    bool checking_ = false;
    std::uint64_t checksStarted_ = 0;
    std::uint64_t checksFinished_ = 0;
    std::shared_ptr<const Replies> answer_; // the last finished check's answer; null when it failed
    std::string answerError_;
};

} // namespace vc::scored
