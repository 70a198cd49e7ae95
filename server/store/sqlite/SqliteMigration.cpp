/*
 * Copies the submissions and blocked addresses of a SQLite score file into a PostgreSQL database.
 * Everything is read into memory and the SQLite handle given up before PostgreSQL is contacted, so
 * a failed read leaves the target untouched. The target then takes it all in one import, which
 * skips what it already holds, so a run can be repeated.
 */
#include "store/sqlite/SqliteMigration.h"

#include "store/postgres/PostgresScoreStore.h"
#include "store/sqlite/SqliteScoreStore.h"
#include "store/sqlite/SqliteStatement.h"

#include <sys/stat.h>

#include <exception>

namespace vc::scored {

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
            // A failed open usually still hands back a handle, which has to be closed; closing
            // null does nothing.
            sqlite3_close(db);
            return false;
        }
        // In the order they were stored, so ties keep going to the earlier submission.
        SqliteStatement stored(db, "SELECT name, score, submitted_at, address, count(*) FROM submissions "
                             "GROUP BY name, score, submitted_at, address ORDER BY min(id)");
        int step;
        while ((step = stored.step()) == SQLITE_ROW) {
            submissions.push_back({stored.text(0), stored.integer(1), stored.integer(2), stored.text(3),
                                   stored.integer(4)});
            // Counts rows, not groups: three identical rows make one entry with copies 3 and add 3
            // here. The sum builds on whatever the caller left in result.
            result.read += stored.integer(4);
        }
        SqliteStatement blocks(db, "SELECT address, blocked_at FROM blocked_addresses ORDER BY address");
        if (step == SQLITE_DONE)
            while ((step = blocks.step()) == SQLITE_ROW) blocked.emplace_back(blocks.text(0), blocks.integer(1));
        // If the first loop failed, the second never ran and step still holds that error, so one
        // test covers both reads.
        const bool read = step == SQLITE_DONE;
        if (!read) error = std::string("reading the SQLite file: ") + sqlite3_errmsg(db);
        // Both statements are still in scope, and plain sqlite3_close would refuse with
        // SQLITE_BUSY.
        sqlite3_close_v2(db); // closed once its statements are finalized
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
