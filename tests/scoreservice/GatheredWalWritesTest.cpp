// The writer's WAL writes, gathered in memory until its commit's sync: every commit other
// connections can see must be whole in the file, and a write that fails must fail its commit.
#include "store/sqlite/GatheredWalWrites.h"
#include "ScoreServiceTestSupport.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>

namespace vc::scored {
namespace {

using vc::testing::sqliteValue;

// A connection as the service's writer has it: through the VFS, syncing at each commit, its
// commit syncs left to the caller.
sqlite3* openWriter(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, gatheredWalWritesVfs()) !=
        SQLITE_OK)
        return db;
    sqlite3_exec(db, "PRAGMA page_size = 1024; PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;"
                     "CREATE TABLE IF NOT EXISTS rows (k INTEGER PRIMARY KEY, name TEXT NOT NULL);"
                     "CREATE INDEX IF NOT EXISTS rows_by_name ON rows (name);",
                 nullptr, nullptr, nullptr);
    return db;
}

// Inserts count rows with names of size bytes in one transaction; the SQLite result of COMMIT.
int commitRows(sqlite3* db, int first, int count, std::size_t size) {
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return sqlite3_errcode(db);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO rows (k, name) VALUES (?1, ?2)", -1, &insert, nullptr);
    for (int i = 0; i < count; ++i) {
        // Scattered keys in the index: every row changes pages of its own, as players' names do.
        const std::string name = std::to_string((first + i) * 7919 % 100003) + std::string(size, 'x');
        sqlite3_bind_int(insert, 1, first + i);
        sqlite3_bind_text(insert, 2, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    const int committed = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (committed != SQLITE_OK) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return committed;
}

// What a process killed just now would leave: the three files as they are, opened afresh.
std::string rowsAfterACrash(const std::filesystem::path& database, const std::filesystem::path& into) {
    std::filesystem::create_directories(into);
    for (const char* suffix : {"", "-wal"})
        std::filesystem::copy_file(database.string() + suffix, into / (database.filename().string() + suffix),
                                   std::filesystem::copy_options::overwrite_existing);
    sqlite3* copy = nullptr;
    sqlite3_open_v2((into / database.filename()).c_str(), &copy, SQLITE_OPEN_READWRITE, nullptr);
    const std::string rows = sqliteValue(copy, "PRAGMA integrity_check") + " " +
                             sqliteValue(copy, "SELECT count(*) FROM rows");
    sqlite3_close(copy);
    std::filesystem::remove_all(into);
    return rows;
}

TEST(GatheredWalWrites, EveryCommitIsWholeInTheFileOnceAnotherConnectionSeesIt) {
    const struct {
        const char* what;
        int rows;
        std::size_t nameBytes;
    } cases[] = {
        {"one row", 1, 10},
        {"a batch of submissions", 40, 20},
        {"more than one gathering holds", 600, 300},
        {"a page larger than its row", 3, 900},
    };
    const vc::testing::TempDir dir;
    const std::filesystem::path path = dir.path() / "rows.sqlite3";
    sqlite3* writer = openWriter(path.string());
    ASSERT_TRUE(writer);
    ASSERT_TRUE(leaveCommitSyncsToCaller(writer));
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    int stored = 0;
    for (int round = 0; round < 3; ++round)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", round " + std::to_string(round));
            ASSERT_EQ(commitRows(writer, stored, c.rows, c.nameBytes), SQLITE_OK) << sqlite3_errmsg(writer);
            stored += c.rows;
            EXPECT_EQ(sqliteValue(reader, "SELECT count(*) FROM rows"), std::to_string(stored));
            EXPECT_EQ(rowsAfterACrash(path, dir.path() / "crashed"), "ok " + std::to_string(stored));
        }
    EXPECT_EQ(sqliteValue(reader, "PRAGMA integrity_check"), "ok");
    sqlite3_close(reader);
    sqlite3_close(writer);
}

TEST(GatheredWalWrites, AWriteThatFailsFailsItsCommitAndNothingOfItIsSeen) {
    const vc::testing::TempDir dir;
    const std::filesystem::path path = dir.path() / "rows.sqlite3";
    sqlite3* writer = openWriter(path.string());
    ASSERT_TRUE(writer);
    ASSERT_TRUE(leaveCommitSyncsToCaller(writer));
    ASSERT_EQ(commitRows(writer, 0, 20, 20), SQLITE_OK);
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);

    // A disk that fills up: the gathered frames cannot all go past the WAL's present end.
    const auto walSize = std::filesystem::file_size(path.string() + "-wal");
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit full = before;
    full.rlim_cur = static_cast<rlim_t>(walSize + 4096);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    const int refused = commitRows(writer, 20, 200, 100);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_NE(refused, SQLITE_OK);
    EXPECT_EQ(sqliteValue(reader, "SELECT count(*) FROM rows"), "20");
    EXPECT_EQ(rowsAfterACrash(path, dir.path() / "crashed"), "ok 20");
    // Once there is room again, a connection opened afresh (as the store does after a failure)
    // commits as before, and the table holds exactly what was committed.
    sqlite3_close(writer);
    writer = openWriter(path.string());
    ASSERT_TRUE(leaveCommitSyncsToCaller(writer));
    ASSERT_EQ(commitRows(writer, 20, 200, 100), SQLITE_OK) << sqlite3_errmsg(writer);
    EXPECT_EQ(sqliteValue(reader, "SELECT count(*) FROM rows"), "220");
    EXPECT_EQ(sqliteValue(reader, "PRAGMA integrity_check"), "ok");
    sqlite3_close(reader);
    sqlite3_close(writer);
}

TEST(GatheredWalWrites, OnlyAWalOpenedThroughItLeavesItsSyncsToTheCaller) {
    const vc::testing::TempDir dir;
    const std::string path = (dir.path() / "rows.sqlite3").string();
    sqlite3* plain = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &plain, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    sqlite3_exec(plain, "PRAGMA journal_mode = WAL; CREATE TABLE t (x)", nullptr, nullptr, nullptr);
    EXPECT_FALSE(leaveCommitSyncsToCaller(plain));
    sqlite3* writer = openWriter(path);
    EXPECT_TRUE(leaveCommitSyncsToCaller(writer));
    sqlite3_close(writer);
    sqlite3_close(plain);
}

} // namespace
} // namespace vc::scored
