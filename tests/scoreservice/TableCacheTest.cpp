// The kept table over a real SQLite file: whatever was committed before a read, by the service or
// by anyone else holding the file, is in that read's reply.
#include "ScoreServiceTestSupport.h"
#include "store/sqlite/SqliteScoreStore.h"
#include "store/TableCache.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>

namespace vc::scored {
namespace {

using ::testing::HasSubstr;

class TableCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        store = std::make_unique<SqliteScoreStore>(path);
        ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
        sqlite3_busy_timeout(other, 5000);
    }
    void TearDown() override { sqlite3_close(other); }

    // A statement through a connection of the test's own, as an operator's shell would send it.
    void sql(const std::string& statement) { EXPECT_EQ(vc::testing::sqliteError(other, statement), "") << statement; }
    void submit(const std::string& name, std::int64_t score) {
        Submission submission;
        submission.name = name;
        submission.score = score;
        submission.address = "127.0.0.1";
        store->addSubmissions({&submission});
        ASSERT_TRUE(submission.stored) << submission.error;
    }
    std::string body(TableCache& cache) {
        std::string error;
        const auto replies = cache.current(error);
        EXPECT_TRUE(replies) << error;
        return replies ? replies->body : std::string();
    }

    vc::testing::TempDir dir;
    const std::string path = (dir.path() / "scores.sqlite3").string();
    std::unique_ptr<SqliteScoreStore> store;
    sqlite3* other = nullptr;
};

TEST_F(TableCacheTest, EveryCommitBeforeAReadIsInItsReplyWhoeverMadeIt) {
    TableCache cache(*store, 100);
    submit("ann", 100);
    ASSERT_THAT(body(cache), HasSubstr("@ann@100@"));
    int round = 0;
    const struct {
        const char* what;
        std::function<void(const std::string& score)> change;
    } cases[] = {
        {"the service's own submission", [&](const std::string& score) { submit("ann", std::stoll(score)); }},
        {"another connection's commit",
         [&](const std::string& score) { sql("UPDATE best_scores SET score = " + score + " WHERE name = 'ann'"); }},
        // The WAL starts again from its first frame: it keeps its size, and the same page is
        // written at the same place as before.
        {"a commit into a WAL just emptied by a checkpoint",
         [&](const std::string& score) {
             sql("PRAGMA wal_checkpoint(TRUNCATE)");
             sql("UPDATE best_scores SET score = " + score + " WHERE name = 'ann'");
         }},
        {"two commits in a row",
         [&](const std::string& score) {
             sql("UPDATE best_scores SET score = 1 WHERE name = 'ann'");
             sql("UPDATE best_scores SET score = " + score + " WHERE name = 'ann'");
         }},
    };
    // Each change over and over, read at once after it, the kept reply read in between.
    for (int pass = 0; pass < 5; ++pass)
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            const std::string score = std::to_string(1000 + ++round);
            c.change(score);
            EXPECT_THAT(body(cache), HasSubstr("@ann@" + score + "@"));
            EXPECT_THAT(body(cache), HasSubstr("@ann@" + score + "@"));
        }
}

} // namespace
} // namespace vc::scored
