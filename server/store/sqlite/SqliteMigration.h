#pragma once
#include <cstdint>
#include <string>

namespace vc::scored {

struct MigrationResult {
    std::int64_t read = 0;    // submissions in the SQLite file
    std::int64_t added = 0;   // of those, the ones PostgreSQL did not have yet
    std::int64_t blocked = 0; // blocked addresses in the SQLite file
};

// velmor-scored --migrate-from sqlite:PATH --db postgresql://...: copies an SQLite store's
// submissions and blocked addresses into PostgreSQL, its schema made first. Running it again
// copies nothing twice. False with error when either database fails; then nothing is copied.
bool migrateSqliteToPostgres(const std::string& sqlitePath, const std::string& postgres, MigrationResult& result,
                             std::string& error);

} // namespace vc::scored
