#pragma once
#include "store/FileIdentity.h"
#include "store/ScoreStore.h"

#include <memory>
#include <string>

namespace vc::scored {

class SqliteScoreStore;

// Watches an SQLite database in WAL mode without a connection of its own. Every commit, ours or
// another process's, rewrites the WAL-index header at the start of the shared-memory file (its
// change counter goes up each time) before the commit returns, so those bytes tell whether
// anyone has committed since they were last read. A look also finds the database, WAL and
// shared-memory files still the ones at the path and the writer not reopened since, or it
// cannot tell.
class SqliteTableWatch final : public TableWatch {
public:
    // database and wal: the files the reader opened under the writer's `generation`. Null when
    // one of the three files is not there to watch.
    static std::shared_ptr<const SqliteTableWatch> open(const SqliteScoreStore& store, unsigned generation,
                                                        const FileIdentity& database, const FileIdentity& wal);
    ~SqliteTableWatch() override;
    SqliteTableWatch(const SqliteTableWatch&) = delete;
    SqliteTableWatch& operator=(const SqliteTableWatch&) = delete;

    bool look(TableMark& mark) const override;

private:
    SqliteTableWatch(const SqliteScoreStore& store, unsigned generation, int sharedMemory);

    const SqliteScoreStore& store_;
    const unsigned generation_;
    const int sharedMemory_; // read only, never mapped: a truncated file reads short instead of faulting
    std::string databasePath_, walPath_, sharedMemoryPath_;
    FileIdentity database_, wal_, sharedMemoryFile_;
};

} // namespace vc::scored
