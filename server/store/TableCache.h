#pragma once
#include "store/ScoreStore.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace vc::scored {

// The table's replies, rendered once per change of the database instead of once per request.
//
// A request takes one of a few slots, each with a reader of its own, and asks its reader whether
// the table may have changed since the slot's replies were rendered (SQLite: PRAGMA
// data_version on the reader's connection, which any commit by another connection changes, the
// service's writer's or another program's; PostgreSQL: this instance's own commits, and a fresh
// read once a second for the others'); only then is the table read again and rendered anew. The
// question is asked after the request came, so a read sees everything committed before it; the
// slots let requests ask at once instead of queueing for one connection. A database that cannot
// be read is an error, never a stale table.
class TableCache {
public:
    struct Replies {
        std::string body; // the game's "@" groups
        std::string page; // the public page, every row with its verified mark
    };
    static constexpr std::size_t slots = 8;

    // verifiedOnly: the game's table lists only the verified rows (the page lists them all).
    TableCache(ScoreStore& store, int rows, bool verifiedOnly = false);
    ~TableCache();
    TableCache(const TableCache&) = delete;
    TableCache& operator=(const TableCache&) = delete;

    // The replies for the table as committed now; null with error when it cannot be read.
    std::shared_ptr<const Replies> current(std::string& error);

private:
    struct Slot {
        std::mutex mutex; // the fields below, but checks
        std::unique_ptr<TableReader> reader;
        std::int64_t version = 0;
        std::shared_ptr<const Replies> replies; // as of version; null when none, or the last check failed
        std::string error;                      // why the last check failed
        std::atomic<std::uint64_t> checks{0};
    };
    bool refresh(Slot& slot, std::string& error);

    ScoreStore& store_;
    const int rows_;
    const bool verifiedOnly_;
    std::array<Slot, slots> slots_;
    std::atomic<std::size_t> next_{0};
};

} // namespace vc::scored
