// The service's own pieces, driven directly.
#include "scores/RateLimiter.h"
#include "replays/ReplayVerifier.h"
#include "replays/ReplayWorker.h"
#include "store/ScoreSchema.h"
#include "scores/ScorePage.h"
#include "ops/ServerOptions.h"
#include "ScoreServiceTestSupport.h"
#include "ops/ServiceMetrics.h"
#include "store/sqlite/SqliteScoreStore.h"
#include "scores/SubmissionCheck.h"
#include "persist/Rc4Digits.h"
#include "persist/ScoreProtocol.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

namespace vc::scored {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The signature is the leading part of val, and what follows it is padding that must not sway the
// verdict. Two different paddings are tried on the same signature.
TEST(SubmissionCheck, AcceptsTheGamesSignatureWhateverItsPadding) {
    const std::string digits = rc4Digits("pilot1500", "k3y");
    for (const std::string& padding : {std::string(60, '0'), std::string("128127") + std::string(60, '9')}) {
        // The cut falls two characters past the larger of 60 and the signature's length, so some
        // padding is left in either case: a signature of 20 digits would give 62 characters, 42 of
        // them padding.
        const std::string val = (digits + padding).substr(0, std::max<std::size_t>(60, digits.size()) + 2);
        const CheckedSubmission checked = checkSubmission("pilot", "1500", val, "k3y");
        EXPECT_EQ(checked.verdict, Verdict::Accepted) << val;
        EXPECT_EQ(checked.score, 1500);
    }
    // The largest signed 32-bit score must come through whole, here together with a twelve-letter
    // name.
    const std::string longest = rc4Digits("abcdefghijkl21474836470", "k3y");
    EXPECT_EQ(checkSubmission("abcdefghijkl", "2147483647", longest + "00000000000000000000000000000000000000000", "k3y")
                  .score,
              2147483647);
}

// A client tells a confirmation by finding the acceptance word in the reply, so a refusal that
// contained it would be read as a stored score.
TEST(SubmissionCheck, RefusalTextsNeverCarryTheAcceptanceWord) {
    for (Verdict v : {Verdict::BadName, Verdict::BadScore, Verdict::BadSignature, Verdict::Implausible}) {
        EXPECT_THAT(refusalText(v), Not(HasSubstr(std::string(vc::scoreAcceptedWord))));
        EXPECT_THAT(refusalText(v), HasSubstr("refused"));
    }
}

// The time is passed in with each call, so the test moves the clock by hand and does not sleep.
TEST(RateLimiter, AllowsABurstThenRefillsPerAddress) {
    RateLimiter limiter(3, 60); // one a second
    const auto t0 = RateLimiter::Clock::now();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.take("10.0.0.1", t0));
    EXPECT_FALSE(limiter.take("10.0.0.1", t0));
    EXPECT_TRUE(limiter.take("10.0.0.2", t0)); // other addresses have their own bucket
    // At one token a second, 900 ms have earned 0.9 of a token, which is not enough; 1100 ms have
    // earned 1.1.
    EXPECT_FALSE(limiter.take("10.0.0.1", t0 + std::chrono::milliseconds(900)));
    EXPECT_TRUE(limiter.take("10.0.0.1", t0 + std::chrono::milliseconds(1100)));
    // A long pause refills only up to the burst.
    const auto later = t0 + std::chrono::hours(1);
    // An hour would earn 3600 tokens at this rate, but the bucket holds 3, so the fourth take
    // fails again.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.take("10.0.0.1", later));
    EXPECT_FALSE(limiter.take("10.0.0.1", later));
}

// A forgotten address starts over with a full bucket. That does no harm for one that has refilled
// anyway, but it would hand a fresh token to one that has just spent its last.
TEST(RateLimiter, ForgetsIdleAddressesButNotEmptyBuckets) {
    RateLimiter limiter(1, 1);
    const auto t0 = RateLimiter::Clock::now();
    EXPECT_TRUE(limiter.take("busy", t0));
    // These addresses were last seen an hour before t0, long enough to be full again, and there
    // are enough of them to put the table under pressure while busy has an empty bucket.
    for (int i = 0; i < 10005; ++i) limiter.take("10.1." + std::to_string(i), t0 - std::chrono::hours(1));
    // One second at one token a minute earns a sixtieth of a token. The take would pass only if
    // the bucket of busy had been dropped and made anew.
    EXPECT_FALSE(limiter.take("busy", t0 + std::chrono::seconds(1)));
}

TEST(RateLimiter, ManyAddressesWithinTheRefillTimeStayCheapAndTheirLimitHolds) {
    // Each address spends a token and comes back later than one refill would take; at first it
    // is still short of its burst, so it cannot be forgotten. A sweep per request would read the
    // whole table each time; the table doubling between sweeps keeps them to a handful.
    RateLimiter limiter(2, 1);
    const auto t0 = RateLimiter::Clock::now();
    constexpr int addresses = 60000;
    // Each take happens at the same instant, so nothing refills: every address is left with 1
    // token of its 2.
    for (int i = 0; i < addresses; ++i) EXPECT_TRUE(limiter.take("10." + std::to_string(i), t0));
    // The lower bound shows that sweeping does happen, since without it the upper bound would hold
    // for a limiter that never cleans up.
    EXPECT_GE(limiter.sweeps(), 1u);
    EXPECT_LE(limiter.sweeps(), 3u);
    // This address spent its first token in the loop. The second take passing and the third
    // failing shows that its bucket came through the sweeps with the right count.
    EXPECT_TRUE(limiter.take("10.7", t0));
    EXPECT_FALSE(limiter.take("10.7", t0));
}

TEST(ServerOptions, AdminInterfaceListensOnlyOnLoopback) {
    ::setenv("VELMOR_SUBMISSION_KEY", "abcdefghijkl", 1);
    const struct {
        const char* listen;
        bool accepted;
    } cases[] = {{"127.0.0.1:8766", true}, {"127.8.9.10:0", true}, {"0.0.0.0:8766", false},
                 {"192.168.1.2:8766", false}, {"localhost:8766", false}, {"::1:8766", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.listen);
        // parseOptions takes an argv of writable characters, so the literals are copied into a
        // string and arrays first.
        std::string listen = c.listen;
        char program[] = "velmor-scored";
        char option[] = "--admin-listen";
        char* argv[] = {program, option, listen.data(), nullptr};
        ServerOptions options;
        std::string error;
        EXPECT_EQ(parseOptions(3, argv, options, error), c.accepted) << error;
        // A refused address must not stay behind in the options, where an empty adminHost means
        // that the interface is off.
        EXPECT_EQ(options.adminHost.empty(), !c.accepted);
    }
    // Off unless asked for.
    char program[] = "velmor-scored";
    char* argv[] = {program, nullptr};
    ServerOptions options;
    std::string error;
    // With the key in the environment, no option at all is needed, and the defaults are what is
    // left to check.
    ASSERT_TRUE(parseOptions(1, argv, options, error));
    EXPECT_TRUE(options.adminHost.empty());
    EXPECT_EQ(options.server.plausibleScore, 10000000);
    ::unsetenv("VELMOR_SUBMISSION_KEY");
}

TEST(ServerOptions, ListensOnlyOnAnIPv4Address) {
    // The submission limit is per client address: over IPv6 one host owns billions of them.
    ::setenv("VELMOR_SUBMISSION_KEY", "abcdefghijkl", 1);
    // Unlike the admin interface, this one may listen on 0.0.0.0. The refused cases are two IPv6
    // forms, a host name, an address of three parts, and 65536, one more than the largest port.
    const struct {
        const char* listen;
        bool accepted;
    } cases[] = {{"0.0.0.0:80", true}, {"127.0.0.1:0", true}, {":::80", false}, {"::1:8765", false},
                 {"localhost:80", false}, {"1.2.3:80", false}, {"127.0.0.1:65536", false}};
    for (const auto& c : cases) {
        std::string listen = c.listen;
        char program[] = "velmor-scored";
        char option[] = "--listen";
        char* argv[] = {program, option, listen.data(), nullptr};
        ServerOptions options;
        std::string error;
        EXPECT_EQ(parseOptions(3, argv, options, error), c.accepted) << c.listen << ": " << error;
    }
    ::unsetenv("VELMOR_SUBMISSION_KEY");
}

// A unit file written for an earlier release may still pass this option; refusing it would keep
// the service from starting after an upgrade.
TEST(ServerOptions, AnOldUnitsWorkersPerAddressStillStartsWithAWarning) {
    ::setenv("VELMOR_SUBMISSION_KEY", "abcdefghijkl", 1);
    char program[] = "velmor-scored";
    char option[] = "--max-workers-per-address";
    char value[] = "16";
    char* argv[] = {program, option, value, nullptr};
    ServerOptions options;
    std::string error;
    EXPECT_TRUE(parseOptions(3, argv, options, error)) << error;
    // The option still takes its value, 16, and the notice goes into options.warning while parsing
    // succeeds.
    EXPECT_THAT(options.warning, ::testing::HasSubstr("--max-workers-per-address has no effect"));
    ::unsetenv("VELMOR_SUBMISSION_KEY");
}

// The key is removed from the environment first, so the accepted cases show that copying does
// without it.
TEST(ServerOptions, CopyingIntoPostgresNeedsNoKeyButAPostgresTarget) {
    ::unsetenv("VELMOR_SUBMISSION_KEY");
    const struct {
        const char* from;
        const char* db;
        bool accepted;
    } cases[] = {{"sqlite:old.sqlite3", "postgresql://scores@db.example/velmor", true},
                 {"sqlite:old.sqlite3", "postgres:///velmor?host=/run/postgresql", true},
                 {"old.sqlite3", "postgresql://scores@db.example/velmor", false},
                 {"sqlite:", "postgresql://scores@db.example/velmor", false},
                 {"sqlite:old.sqlite3", "sqlite:new.sqlite3", false},
                 {"sqlite:old.sqlite3", "new.sqlite3", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.db);
        // Copied for the same reason as the listen address: argv must point to writable
        // characters.
        std::string from = c.from, db = c.db;
        char program[] = "velmor-scored";
        char migrate[] = "--migrate-from";
        char dbOption[] = "--db";
        char* argv[] = {program, migrate, from.data(), dbOption, db.data(), nullptr};
        ServerOptions options;
        std::string error;
        EXPECT_EQ(parseOptions(5, argv, options, error), c.accepted) << error;
    }
}

TEST(ServiceMetrics, LatencyBucketsCountEveryRequestAtOrBelowTheirBound) {
    ServiceMetrics metrics;
    using Route = ServiceMetrics::Route;
    metrics.request(Route::Table, 200, 0.0005); // on a bound: that bucket
    metrics.request(Route::Table, 200, 0.003);
    metrics.request(Route::Submit, 503, 7.0); // beyond the last bound: only +Inf
    metrics.request(Route::Other, 418, 0.001);
    // Buckets are cumulative. The durations 0.0005, 0.001, 0.003 and 7 give 1 at the bound 0.0005,
    // 2 at 0.001, 3 at 0.005, still 3 at 5, and 4 only at +Inf; their sum is 7.0045. Status 418 is
    // counted under "other", so an unusual status does not open a new series.
    const std::string text = metrics.text();
    for (const char* line : {"velmor_request_duration_seconds_bucket{le=\"0.0005\"} 1",
                             "velmor_request_duration_seconds_bucket{le=\"0.001\"} 2",
                             "velmor_request_duration_seconds_bucket{le=\"0.005\"} 3",
                             "velmor_request_duration_seconds_bucket{le=\"5\"} 3",
                             "velmor_request_duration_seconds_bucket{le=\"+Inf\"} 4",
                             "velmor_request_duration_seconds_count 4", "velmor_request_duration_seconds_sum 7.0045",
                             "velmor_requests_total{route=\"other\",status=\"other\"} 1",
                             "velmor_requests_total{route=\"table\",status=\"200\"} 2",
                             "velmor_requests_total{route=\"submit\",status=\"503\"} 1"}) {
        SCOPED_TRACE(line);
        // The newlines make this a match of the whole line, so a count of 1 is not found inside
        // 10.
        EXPECT_THAT(text, HasSubstr(std::string("\n") + line + "\n"));
    }
}

TEST(ServiceMetrics, ReplayChecksAreCountedByVerdictAndAWordOfTheToolsOwnAsOther) {
    ServiceMetrics metrics;
    // The word tampered is not one of the known verdicts and must land under "other", so the
    // tool's output cannot create labels of its own.
    for (const char* status : {"verified", "refused", "refused", "other-build", "tampered"}) metrics.replayChecked(status);
    const std::string text = metrics.text();
    // A verdict that has not occurred is still listed, as mismatch is with 0, so a reader of the
    // metrics sees the series from the start.
    for (const char* line : {"velmor_replay_checks_total{verdict=\"verified\"} 1",
                             "velmor_replay_checks_total{verdict=\"mismatch\"} 0",
                             "velmor_replay_checks_total{verdict=\"other-build\"} 1",
                             "velmor_replay_checks_total{verdict=\"refused\"} 2",
                             "velmor_replay_checks_total{verdict=\"other\"} 1"}) {
        SCOPED_TRACE(line);
        EXPECT_THAT(text, HasSubstr(std::string("\n") + line + "\n"));
    }
}

TEST(ScorePage, TableBodyIsOneGroupPerRow) {
    EXPECT_EQ(tableBody({}), "");
    // Each row opens and closes with its own @, so two meet where rows touch: "@ann@500@" followed
    // by "@bob@300@".
    EXPECT_EQ(tableBody({{"ann", 500}, {"bob", 300}}), "@ann@500@@bob@300@");
}

TEST(ScorePage, NamesAreEscapedAndTheGameIsNamed) {
    // The name holds each of the five characters that mean something in HTML. Since names come
    // from players, they must reach the page as text and not as markup.
    const std::string page = scorePage({{"<b>&\"'", 12345}});
    EXPECT_THAT(page, HasSubstr("Velmor Corvane"));
    EXPECT_THAT(page, HasSubstr("&lt;b&gt;&amp;&quot;&#39;"));
    EXPECT_THAT(page, Not(HasSubstr("<b>&")));
    // Thousands are set apart by a thin space, character 8201, so 12345 is shown as 12 and 345.
    EXPECT_THAT(page, HasSubstr("12&#8201;345"));
    EXPECT_THAT(scorePage({}), HasSubstr("No scores yet"));
}


// The replay tool's report is read strictly: anything but its nine lines in order is no report,
// and its verdict is judged against the submission it was sent for.
TEST(ReplayReport, OnlyTheNineLinesInOrderAreAReport) {
    // The reason is empty here, yet its line is there with the space after the key: an empty value
    // is allowed, a missing line is not.
    const std::string good = "verdict verified\nreason \nname ann\nscore 307\nstage 1\nkills 3\nframes 623\n"
                             "playtime 10.016\nbuild velmor-corvane 1.0.0 git abc GNU 12.2.0\n";
    ReplayVerifierResult read;
    ASSERT_TRUE(parseReplayReport(good, read));
    EXPECT_EQ(read.verdict, "verified");
    EXPECT_EQ(read.name, "ann");
    EXPECT_EQ(read.score, 307);
    EXPECT_EQ(read.frames, 623);
    EXPECT_EQ(read.build, "velmor-corvane 1.0.0 git abc GNU 12.2.0");
    // The text to replace must occur in the good report. If it does not, find returns npos and
    // replace throws, so a mistyped case fails loudly and does not test an unchanged report.
    const auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        return text.replace(text.find(from), from.size(), to);
    };
    // Each case departs from the good report in one way, so a pass points to the rule that was
    // kept. "3O7" has a letter O in the middle, and the long score is 19 nines, above the
    // 9223372036854775807 that a signed 64-bit number can hold.
    const struct {
        const char* what;
        std::string text;
    } bad[] = {
        {"empty", ""},
        {"engine banner first", "Irrlicht Engine version 1.8.5\n" + good},
        {"a line more", good + "verdict verified\n"},
        {"last line unended", good.substr(0, good.size() - 1)},
        {"unknown verdict", replaced("verdict verified", "verdict trusted")},
        {"lines swapped", replaced("name ann\nscore 307", "score 307\nname ann")},
        {"score not a number", replaced("score 307", "score 3O7")},
        {"score too long", replaced("score 307", "score 9999999999999999999")},
        {"control character", replaced("name ann", "name a\x1bn")},
        {"no space after the key", replaced("stage 1", "stage1")},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.what);
        // A fresh result for each case, so nothing read from an earlier report can carry over.
        ReplayVerifierResult result;
        EXPECT_FALSE(parseReplayReport(c.text, result));
    }
}

TEST(ReplayReport, AVerifiedReplayOfAnotherSubmissionIsAMismatchAndItsTextsAreKeptPrintable) {
    ReplayVerifierResult result;
    result.reported = true;
    result.verdict = "verified";
    result.name = "ann";
    result.score = 307;
    // The byte after the b is not ASCII; the judged build must show a question mark in its place,
    // since the text is kept and shown later.
    result.build = "b\xb8uild";
    EXPECT_EQ(judgeReplay(result, "ann", 307).status, ReplayStatus::verified);
    EXPECT_EQ(judgeReplay(result, "ann", 307).build, "b?uild");
    // The replay itself is sound here, but it proves a score for ann and 307 only. Sent along with
    // another name or another score, it must not vouch for that submission.
    EXPECT_EQ(judgeReplay(result, "eve", 307).status, ReplayStatus::mismatch);
    EXPECT_EQ(judgeReplay(result, "ann", 308).status, ReplayStatus::mismatch);
    result.verdict = "other-build";
    // A verdict other than verified is passed on without comparing the submission: both name and
    // score differ here, and the status is still otherBuild.
    EXPECT_EQ(judgeReplay(result, "eve", 1).status, ReplayStatus::otherBuild);
    // No report came back at all, only the words for why. That counts as a refusal, and those
    // words become its reason.
    ReplayVerifierResult silent;
    silent.failure = "the replay tool used more than 60 s of CPU time";
    EXPECT_EQ(judgeReplay(silent, "ann", 307).status, ReplayStatus::refused);
    EXPECT_EQ(judgeReplay(silent, "ann", 307).reason, silent.failure);
}

// SQLite's own checkpoints copy the WAL into the file every thousand pages or so, and it starts
// over once no reader is in it: a reader of the table kept between reads, as the service keeps
// one, must not hold it, or the WAL would grow for as long as the service runs.
TEST(SqliteScoreStore, LongRunOfCommitsKeepsTheWalBoundedAndEveryScore) {
    const vc::testing::TempDir dir;
    const std::string path = (dir.path() / "scores.sqlite3").string();
    // 24000 rows in all, committed 16 at a time.
    constexpr int batches = 1500, perBatch = 16; // long enough for the WAL to start over many times
    std::uintmax_t longestWal = 0;
    {
        // The inner block closes the store and its reader before the file is examined through a
        // connection of the test's own.
        SqliteScoreStore store(path);
        const std::unique_ptr<TableReader> reader = store.openReader();
        std::vector<Submission> submissions(perBatch);
        std::vector<Submission*> batch;
        for (Submission& submission : submissions) batch.push_back(&submission);
        for (int b = 0; b < batches; ++b) {
            for (int i = 0; i < perBatch; ++i) {
                Submission& submission = submissions[static_cast<std::size_t>(i)];
                // The objects are used again for each batch. Without this reset, the stored flag
                // of the batch before would let a failed commit pass the check below.
                submission = Submission{};
                // Scattered names and scores, as players' are: each row changes pages of its own.
                const long k = static_cast<long>(b) * perBatch + i;
                // 1000003 is prime and larger than the number of rows, so no name comes twice: k =
                // 1 gives p7919 and k = 127 gives p5710. The count of best_scores at the end
                // relies on this.
                submission.name = "p" + std::to_string(k * 7919 % 1000003);
                submission.score = k * 104729 % 900000;
                submission.address = "10.0.0.1";
            }
            store.addSubmissions(batch);
            for (const Submission& submission : submissions) ASSERT_TRUE(submission.stored) << submission.error;
            std::int64_t version = 0;
            std::vector<ScoreRow> rows;
            std::string error;
            // Reading after each commit puts the long-lived reader back into the file again and
            // again, which is the case that could hold the WAL.
            ASSERT_TRUE(reader->dataVersion(version, error) && reader->top(tableSize, false, rows, error)) << error;
            std::error_code missing;
            // On an error file_size returns the largest possible number, not 0, so a WAL that
            // could not be measured would break the bound below and not slip by.
            longestWal = std::max(longestWal, std::filesystem::file_size(path + "-wal", missing));
        }
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // The checkpoint's thousand pages, and as many again for the commit that crosses it.
    const std::uintmax_t frame = 24 + std::stoul(vc::testing::sqliteValue(db, "PRAGMA page_size"));
    // A WAL file has a header of 32 bytes, and each frame is a page with 24 bytes before it. With
    // pages of 4096 bytes, a frame is 4120 and the limit 8240032 bytes.
    EXPECT_LE(longestWal, 32 + 2 * 1000 * frame);
    EXPECT_EQ(vc::testing::sqliteValue(db, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(vc::testing::sqliteValue(db, "SELECT count(*) FROM submissions"), std::to_string(batches * perBatch));
    // Each name was submitted once, so there must be as many best rows as submissions.
    EXPECT_EQ(vc::testing::sqliteValue(db, "SELECT count(*) FROM best_scores"), std::to_string(batches * perBatch));
    sqlite3_close(db);
}

// The table as the service reads it, and as a walk over every row finds it.
class SqliteTableRows : public ::testing::Test {
protected:
    using Rows = std::vector<std::pair<std::string, std::int64_t>>;

    void SetUp() override { use("scores.sqlite3"); }
    // The connection is closed here, before the fixture's members are destroyed and dir removes
    // the files under it.
    void TearDown() override { sqlite3_close(db); }

    // The test's own connection to a file of the folder, the one path names from now on.
    void use(const std::string& file) {
        // db is null on the first call, which sqlite3_close accepts; later calls let go of the
        // file used before.
        sqlite3_close(db);
        path = (dir.path() / file).string();
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // The store writes to the same file through a connection of its own, so a lock is waited
        // for up to 5 s and does not fail the statement at once.
        sqlite3_busy_timeout(db, 5000);
    }

    void sql(const std::string& statement) { EXPECT_EQ(vc::testing::sqliteError(db, statement), "") << statement; }
    // Opens a new reader for each call, so what it returns comes from the file as it is now and
    // not from an earlier read.
    Rows shown(SqliteScoreStore& store) {
        std::vector<ScoreRow> rows;
        std::string error;
        EXPECT_TRUE(store.openReader()->top(tableSize, false, rows, error)) << error;
        Rows named;
        for (const ScoreRow& row : rows) named.emplace_back(row.name, row.score);
        return named;
    }
    Rows best() {
        Rows rows;
        sqlite3_stmt* statement = nullptr;
        // Cut at the same length as the service's table, so the two lists can be compared row by
        // row, ties included.
        const std::string query = everyRowRanked + " LIMIT " + std::to_string(tableSize);
        EXPECT_EQ(sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr), SQLITE_OK);
        while (sqlite3_step(statement) == SQLITE_ROW)
            rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                              sqlite3_column_int64(statement, 1));
        sqlite3_finalize(statement);
        return rows;
    }
    // The name at a place in the whole ranking, 1 the best.
    std::string ranked(int place) {
        // Places count from 1 and OFFSET from 0. A place beyond the last row gives an empty name.
        const std::string query = everyRowRanked + " LIMIT 1 OFFSET " + std::to_string(place - 1);
        return vc::testing::sqliteValue(db, query.c_str());
    }
    // For a single named submission; a name that has a row already is how the tests change a score
    // through the store.
    static void submitOne(SqliteScoreStore& store, const std::string& name, std::int64_t score) {
        Submission submission;
        submission.name = name;
        submission.score = score;
        submission.address = "10.0.0.1";
        store.addSubmissions({&submission});
        ASSERT_TRUE(submission.stored) << submission.error;
    }

    // Without an index: the walk the table is checked against.
    const std::string everyRowRanked =
        "SELECT name, score FROM best_scores NOT INDEXED ORDER BY score DESC, submission_id ASC";

    vc::testing::TempDir dir;
    std::string path;
    sqlite3* db = nullptr;
};

TEST_F(SqliteTableRows, TheTableIsTheBestRowsAfterEveryKindOfChange) {
    SqliteScoreStore store(path);
    // Counts on across the calls of submit, so each batch brings new names: 7919 times next,
    // modulo the prime 100003, does not repeat within these few hundred rows.
    int next = 0;
    // Scattered names and scores, with many ties: a tie goes to the earlier submission.
    const auto submit = [&](int count, std::int64_t score = -1) {
        // Sized in full before the addresses are taken, since growing the vector would move the
        // submissions and leave batch with stale pointers.
        std::vector<Submission> submissions(static_cast<std::size_t>(count));
        std::vector<Submission*> batch;
        for (Submission& submission : submissions) {
            ++next;
            submission.name = "p" + std::to_string(next * 7919 % 100003);
            // The remainder is taken before the multiplication by 10, so scores run from 1000 to
            // 4960 in steps of 10: the first submission gets 318 as its remainder and scores 4180.
            // That is 397 possible scores, fewer than the rows submitted, so ties are certain.
            submission.score = score >= 0 ? score : 1000 + next * 104729 % 397 * 10;
            submission.address = "10.0.0.1";
            batch.push_back(&submission);
        }
        store.addSubmissions(batch);
        for (const Submission& submission : submissions) ASSERT_TRUE(submission.stored) << submission.error;
    };
    // The cases run in this order on one file, and each starts from the rows the ones before it
    // left: place 300, for example, exists only because 480 names were submitted earlier. The
    // lambdas ask for a place when they run, so they see the ranking of that moment.
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"fewer rows than the table shows", [&] { submit(30); }},
        {"the table fills and overflows", [&] { submit(400); }},
        {"one at a time", [&] { for (int i = 0; i < 50; ++i) submit(1); }},
        {"a tie with the last row shown", [&] { submit(3, best().back().second); }},
        {"a tie with the first row", [&] { submit(2, best().front().second); }},
        {"a name's better score, from far below into the table", [&] { submitOne(store, ranked(300), 1000000); }},
        {"a name's lower score", [&] { submitOne(store, ranked(1), 1); }},
        {"an operator raises a row by hand", [&] { sql("UPDATE best_scores SET score = 999999 WHERE name = '" +
                                                         ranked(250) + "'"); }},
        {"an operator lowers a leader by hand, below the table",
         [&] { sql("UPDATE best_scores SET score = 0 WHERE name = '" + ranked(2) + "'"); }},
        {"an operator lowers a leader by hand, within the table",
         [&] { sql("UPDATE best_scores SET score = score - 1 WHERE name = '" + ranked(10) + "'"); }},
        {"an operator deletes a leader", [&] { sql("DELETE FROM best_scores WHERE name = '" + ranked(50) + "'"); }},
        {"an operator deletes a row below the table",
         [&] { sql("DELETE FROM best_scores WHERE name = '" + ranked(200) + "'"); }},
        // REPLACE deletes the old row without its delete triggers, then inserts the new one.
        {"an operator replaces a leader's row with a low score",
         [&] { sql("INSERT OR REPLACE INTO best_scores (name, score, submission_id) SELECT name, 5, submission_id "
                   "FROM best_scores WHERE name = '" + ranked(5) + "'"); }},
        {"the remove command on the best name",
         [&] {
             // Both the name and the expected count are read before the removal, after which the
             // file no longer has them.
             const std::string name = ranked(1);
             // The count expected back is the name's rows in submissions and one more for its row
             // in best_scores.
             const std::string submitted = vc::testing::sqliteValue(
                 db, ("SELECT count(*) + 1 FROM submissions WHERE name = '" + name + "'").c_str());
             int removed = 0;
             std::string error;
             ASSERT_TRUE(store.removeName(name, removed, error)) << error;
             EXPECT_EQ(std::to_string(removed), submitted);
         }},
        {"an operator deletes most rows at once", [&] { sql("DELETE FROM best_scores WHERE rowid % 8 <> 0"); }},
        {"and the table fills again", [&] { submit(200); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        // Checked after each change and not just at the end, so a failure names the change that
        // caused it. Names, scores and order must all agree.
        EXPECT_EQ(shown(store), best());
    }
}

// A file of each older version, rows and replays in it as that version's service left them.
TEST_F(SqliteTableRows, AFileOfEachOlderVersionIsUpgradedInPlaceAndShowsItsBestRows) {
    for (int version = 1; version < schemaVersion(); ++version) {
        SCOPED_TRACE("from version " + std::to_string(version));
        use("v" + std::to_string(version) + ".sqlite3");
        // The first steps, as many as the version's number, build the file as that version had it:
        // version 3 takes steps 0, 1 and 2.
        for (int step = 0; step < version; ++step) sql(schemaSteps()[static_cast<std::size_t>(step)].sqlite);
        // The store reads the version from here; left at 0, the file would not pass for one of the
        // older version.
        sql("PRAGMA user_version = " + std::to_string(version));
        // The scores are remainders of 120, so 250 rows must tie: n1, n121 and n241 all have 119,
        // and their order rests on the submission id alone.
        for (int i = 1; i <= 250; ++i)
            sql("INSERT INTO submissions (id, name, score, submitted_at) VALUES (" + std::to_string(i) + ", 'n" +
                std::to_string(i) + "', " + std::to_string(i * 7919 % 120) + ", 0);"
                "INSERT INTO best_scores (name, score, submission_id) SELECT name, score, id FROM submissions "
                "WHERE id = " + std::to_string(i));
        // Replays are put in from version 3 on; for the versions before it, this part and its
        // check below are left out.
        const bool replays = version >= 3;
        if (replays)
            sql("INSERT INTO replays (name, score, bytes, address, received_at, status) VALUES "
                "('n1', 7919, zeroblob(1000), '10.0.0.1', 0, 'refused'), "
                "('n2', 38, zeroblob(500), '10.0.0.1', 0, 'verified')");

        // Opening the store is what upgrades the file, so the checks that follow need no further
        // call.
        SqliteScoreStore store(path);
        EXPECT_EQ(vc::testing::sqliteValue(db, "PRAGMA user_version"), std::to_string(schemaVersion()));
        // An upgraded file must have no trigger and no leads column left over from the older
        // versions.
        EXPECT_EQ(vc::testing::sqliteValue(db, "SELECT count(*) FROM sqlite_master WHERE type = 'trigger'"), "0");
        EXPECT_EQ(vc::testing::sqliteValue(db, "SELECT count(*) FROM pragma_table_info('best_scores') "
                                               "WHERE name = 'leads'"), "0");
        EXPECT_EQ(vc::testing::sqliteValue(db, "PRAGMA integrity_check"), "ok");
        EXPECT_EQ(shown(store), best());
        // Two empty lists would also be equal, so the length shows that the table is really filled
        // from the 250 rows.
        EXPECT_EQ(shown(store).size(), static_cast<std::size_t>(tableSize));
        if (replays) {
            // The refused replay keeps its verdict and size, not its bytes.
            EXPECT_EQ(vc::testing::sqliteValue(db, "SELECT group_concat(name || ' ' || status || ' ' || size || ' ' "
                                                   "|| length(bytes), ', ') FROM replays ORDER BY id"),
                      "n1 refused 1000 0, n2 verified 500 500");
        }
        // And it keeps them so, whatever changes them.
        submitOne(store, "newcomer", 100);
        EXPECT_EQ(shown(store), best());
        // Puts the leader's row back with a score of 5, which takes it from the top and lets the
        // rows below move up.
        sql("INSERT OR REPLACE INTO best_scores (name, score, submission_id) SELECT name, 5, submission_id "
            "FROM best_scores WHERE name = '" + ranked(1) + "'");
        EXPECT_EQ(shown(store), best());
    }
}

} // namespace
} // namespace vc::scored
