#include "store/sqlite/SqliteMigration.h"

#include "store/postgres/PostgresScoreStore.h"
#include "store/sqlite/SqliteScoreStore.h"

#include <sqlite3.h>

#include <sys/stat.h>

#include <exception>

namespace vc::scored {
namespace {

// Runs a query of our own text on the source, one callback per row; false with error.
template <typename Row>
bool eachRow(sqlite3* db, const char* sql, Row row, std::string& error) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        error = std::string("reading the SQLite file: ") + sqlite3_errmsg(db);
        return false;
    }
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) row(statement);
    sqlite3_finalize(statement);
    if (step != SQLITE_DONE) error = std::string("reading the SQLite file: ") + sqlite3_errmsg(db);
    return step == SQLITE_DONE;
}

std::string text(sqlite3_stmt* statement, int column) {
    const unsigned char* value = sqlite3_column_text(statement, column);
    return value ? reinterpret_cast<const char*>(value) : "";
}

} // namespace

bool migrateSqliteToPostgres(const std::string& sqlitePath, const std::string& postgres, MigrationResult& result,
                             std::string& error) {
    struct stat status {};
    if (::stat(sqlitePath.c_str(), &status) != 0) {
        error = "there is no SQLite file at " + sqlitePath;
        return false;
    }
    std::vector<ImportedSubmission> submissions;
    std::vector<std::pair<std::string, std::int64_t>> blocked;
    try {
        // Brings an older file's schema up to date first, as the service would at its start.
        { SqliteScoreStore upgraded(sqlitePath); }
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(sqlitePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            error = "opening " + sqlitePath + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
            sqlite3_close(db);
            return false;
        }
        // In the order they were stored, so ties keep going to the earlier submission.
        const bool read =
            eachRow(
                db,
                "SELECT name, score, submitted_at, address, count(*) FROM submissions "
                "GROUP BY name, score, submitted_at, address ORDER BY min(id)",
                [&](sqlite3_stmt* s) {
                    submissions.push_back({text(s, 0), sqlite3_column_int64(s, 1), sqlite3_column_int64(s, 2),
                                           text(s, 3), sqlite3_column_int64(s, 4)});
                    result.read += sqlite3_column_int64(s, 4);
                },
                error) &&
            eachRow(
                db, "SELECT address, blocked_at FROM blocked_addresses ORDER BY address",
                [&](sqlite3_stmt* s) { blocked.emplace_back(text(s, 0), sqlite3_column_int64(s, 1)); }, error);
        sqlite3_close(db);
        if (!read) return false;
        result.blocked = static_cast<std::int64_t>(blocked.size());
        PostgresScoreStore target(postgres);
        return target.import(submissions, blocked, result.added, error);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

} // namespace vc::scored
