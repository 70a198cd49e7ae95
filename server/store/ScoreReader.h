#pragma once
#include "store/FileIdentity.h"
#include "store/ScoreStore.h"

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vc::scored {

// A read-only connection of its own to the score database. In WAL mode its reads never wait for
// the writer's commits, nor for other readers.
class ScoreReader {
public:
    // Opens the existing file; throws std::runtime_error when that fails.
    explicit ScoreReader(const std::string& path);
    ~ScoreReader();
    ScoreReader(const ScoreReader&) = delete;
    ScoreReader& operator=(const ScoreReader&) = delete;

    // A number that differs from the last one this connection returned when anyone has committed
    // to the file since. False with error when the database cannot be read.
    bool dataVersion(std::int64_t& version, std::string& error);
    // The best rows, best first; only the verified ones when verifiedOnly.
    bool top(int limit, bool verifiedOnly, std::vector<ScoreRow>& rows, std::string& error);
    // Why the files this connection has open are no longer those at the path; empty when they are.
    std::string filesMoved() const;
    // The files this connection opened, as they were then; the WAL's exists only once it did.
    const FileIdentity& databaseFile() const { return database_; }
    const FileIdentity& walFile() const { return wal_; }

private:
    std::string failure(const char* what);

    const std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* dataVersion_ = nullptr;
    sqlite3_stmt* selectTop_[2] = {nullptr, nullptr}; // all rows, verified rows
    FileIdentity database_, wal_;
};

} // namespace vc::scored
