#pragma once
#include "ScoreStore.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vc::scored {

// The table's replies, rendered once per change of the database instead of once per request.
//
// Each request thread takes a reader of its own from a pool. The reader asks whether the table
// may have changed since it rendered (SQLite: PRAGMA data_version, a look at the WAL's index, no
// lock that a commit holds; PostgreSQL: this instance's own commits, and a fresh read once a
// second for the others'); only then does it read the table again and render it anew. A
// database that cannot be read is an error, never a stale table.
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
    struct Slot {
        std::unique_ptr<TableReader> reader;
        bool versionKnown = false;
        std::int64_t version = 0;
        std::shared_ptr<const Replies> replies;
    };
    std::unique_ptr<Slot> take();
    void give(std::unique_ptr<Slot> slot);
    bool refresh(Slot& slot, std::string& error);

    ScoreStore& store_;
    const int rows_;
    const bool verifiedOnly_;
    std::mutex mutex_; // only the pool's list; held for a push or a pop
    std::vector<std::unique_ptr<Slot>> idle_;
};

} // namespace vc::scored
