// The client against the real velmor-scored on loopback, each test with its own service and database.
#include "store/ScoreSchema.h"
#include "ScoreServiceSettings.h"
#include "persist/ScoreService.h"
#include "PostgresServer.h"
#include "ScoreServiceTestSupport.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

namespace vc {
namespace {

using namespace vc::testing;
using ::testing::HasSubstr;
using ::testing::Not;
using Clock = std::chrono::steady_clock;

// Services are started with this key and signatureFor signs the hand-made requests with it, so a
// refusal in these tests comes from the property under test and not from mismatched keys. One case
// signs with a different key on purpose.
const std::string key = VELMOR_SUBMISSION_KEY;

// The score stays text, exactly as the service sent it, so a comparison also catches a change of
// format: "0500" would not equal "500".
struct Row {
    std::string name, score;
    bool operator==(const Row& other) const { return name == other.name && score == other.score; }
    // Needed beside the equality operator because one wait loop compares the first row of a fresh
    // table with the expected one by inequality.
    bool operator!=(const Row& other) const { return !(*this == other); }
};
// Lets a failed matcher print ann=500 instead of raw bytes. It stands in the same namespace as
// Row, which is where GoogleTest's printer finds it by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const Row& row) { return out << row.name << "=" << row.score; }

// The table as the highscore screen reads it.
std::vector<Row> tableOf(const char* reply) {
    // The piece before the first "@" is the HTTP head, and each row then adds three pieces, of
    // which the first two are name and score. Seven pieces give (7 - 1) / 3 = 2 rows, read from
    // pieces 1, 2 and 4, 5. A reply without "@" is one piece and gives no row. At least one piece
    // is required, since the subtraction is unsigned.
    const std::vector<std::string> pieces = ScoreService::explode('@', reply);
    std::vector<Row> rows;
    for (std::size_t r = 0; r < (pieces.size() - 1) / 3; ++r) rows.push_back({pieces[3 * r + 1], pieces[3 * r + 2]});
    return rows;
}

// The parameter of the store-independent cases, and also the switch that db(), otherDb(), sql()
// and submissionsStored() branch on.
enum class Store { Sqlite, Postgres };

// One PostgreSQL server for the whole test program, started when a test first wants it.
PostgresServer& postgres() {
    // A function-local static is built once, on the first call, even if threads race for it, and
    // destroyed at program exit. Tests share the server and keep apart by each creating a database
    // of their own, so a test that stops the server has to start it again for those that follow.
    static PostgresServer server;
    return server;
}

// The helpers read the store member when they are called, so a derived fixture has to choose its
// store in SetUp, before anything asks for db(). Services are held by the test bodies, which means
// they are destroyed before the temporary directory that contains their files.
class ScoredFixture : public ::testing::Test {
protected:
    // The SQLite file, when the store is SQLite.
    std::filesystem::path database() const { return dir.path() / "scores.sqlite3"; }
    // Services started through start() are given this same path. A test that has to tell two runs
    // apart passes a log file of its own instead.
    std::filesystem::path log() const { return dir.path() / "scored.log"; }
    // What --db names: the SQLite file, or this test's PostgreSQL database.
    std::string db() {
        // For PostgreSQL the database is created on the first call and its name remembered. A
        // restarted service, sql() and submissionsStored() therefore reach the same data, while a
        // test that never calls this creates none.
        if (store == Store::Sqlite) return database().string();
        if (postgresDb.empty()) postgresDb = postgres().createDatabase();
        return postgresDb;
    }
    // Another database of the same store, empty.
    std::string otherDb() {
        // Each call names a different database: other1.sqlite3, then other2.sqlite3, or a newly
        // created PostgreSQL one. Nothing is remembered, so the caller keeps the name if it needs
        // the database twice.
        if (store == Store::Sqlite) return (dir.path() / ("other" + std::to_string(++others) + ".sqlite3")).string();
        return postgres().createDatabase();
    }
    // Uses EXPECT because ASSERT needs a function that returns void. A service that failed to
    // start is therefore still returned, with its log in the failure message. Calling this again
    // after a stop or a kill is how tests restart the service on the same database.
    std::unique_ptr<ScoredProcess> start(std::vector<std::string> extra = {}) {
        auto process = std::make_unique<ScoredProcess>(db(), log(), key, std::move(extra));
        EXPECT_TRUE(process->started()) << readFile(log());
        return process;
    }
    // Reads through the game's own client code, so the parsing tests what a player would see. The
    // raw reply is kept in lastReply for checks on its size or head and for failure messages.
    std::vector<Row> table(const ScoredProcess& service) {
        char reply[scoreReplySize];
        EXPECT_TRUE(ScoreService::read(reply, service.endpoint()));
        lastReply = reply;
        return tableOf(reply);
    }
    // Statements of the test's own, straight into the database as an operator's shell would.
    void sql(const std::string& statement) {
        // The two stores need different clients. For SQLite this opens a second connection beside
        // the service's own, so the service meets the change as one made by another process.
        if (store == Store::Postgres) return sqlExec(db(), statement);
        sqlite3* handle = nullptr;
        ASSERT_EQ(sqlite3_open(database().c_str(), &handle), SQLITE_OK);
        char* error = nullptr;
        // On failure SQLite allocates the message and the caller has to release it with
        // sqlite3_free, which accepts the null left behind by a success. EXPECT rather than ASSERT
        // lets the clean-up below still run.
        EXPECT_EQ(sqlite3_exec(handle, statement.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << statement << ": " << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(handle);
    }
    // Every stored submission, read straight from the database.
    std::vector<Row> submissionsStored();

    // ScoredTest leaves this default alone; the other two fixtures assign it at the start of
    // SetUp.
    Store store = Store::Sqlite;
    TempDir dir;
    // The last reply that table() received, head included. A later call overwrites it.
    std::string lastReply;
    // Empty until db() first creates the PostgreSQL database, and unused with SQLite.
    std::string postgresDb;
    int others = 0;
};

// What does not depend on the store, or is SQLite's own (its files, its locks).
class ScoredTest : public ScoredFixture {};

// The same black-box cases against each store.
class ScoredStoresTest : public ScoredFixture, public ::testing::WithParamInterface<Store> {
protected:
    // The store is set before anything else because the helpers depend on it. The binaries are
    // looked for before postgres() is touched, so a machine without PostgreSQL skips these cases
    // and never tries to start a server. A skip or fatal failure here also keeps the test body
    // from running.
    void SetUp() override {
        store = GetParam();
        if (store != Store::Postgres) return;
        if (PostgresServer::binaries().empty()) GTEST_SKIP() << "PostgreSQL is not installed (initdb, pg_ctl)";
        ASSERT_TRUE(postgres().started()) << postgres().log();
    }
};

// Instantiates each case once for each store. The lambda supplies the readable suffix of the test
// name, which has to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stores, ScoredStoresTest, ::testing::Values(Store::Sqlite, Store::Postgres),
                         [](const ::testing::TestParamInfo<Store>& param) {
                             return param.param == Store::Sqlite ? "sqlite" : "postgresql";
                         });

TEST_P(ScoredStoresTest, SubmissionsAreStoredAndListedBestFirstOnePerName) {
    auto service = start();
    // The order carries the test: ann reaches 500 before bob and so ranks above him, ann's later
    // 300 must not lower her, and bob's repeated 500 must not move him. The name cyd_-9 shows that
    // digits, underscore and hyphen are accepted, and dee's 0 that zero is a score.
    const std::pair<const char*, const char*> submissions[] = {
        {"ann", "500"}, {"bob", "500"}, {"ann", "300"}, {"cyd_-9", "700"}, {"bob", "500"}, {"dee", "0"},
    };
    for (const auto& [name, score] : submissions)
        EXPECT_TRUE(ScoreService::write(name, score, service->endpoint())) << name << " " << score;
    // Ties go to the earlier submission; a name keeps its best.
    EXPECT_THAT(table(*service), ::testing::ElementsAre(Row{"cyd_-9", "700"}, Row{"ann", "500"}, Row{"bob", "500"},
                                                        Row{"dee", "0"}));
    // A better score replaces the name's old one and reorders the table: bob passes both ann's 500
    // and cyd's 700.
    EXPECT_TRUE(ScoreService::write("bob", "900", service->endpoint()));
    EXPECT_EQ(table(*service).front(), (Row{"bob", "900"}));
}

TEST_P(ScoredStoresTest, TwoRowsMakeSevenPiecesAndNoAtSignBeforeTheBody) {
    auto service = start();
    ASSERT_TRUE(ScoreService::write("ann", "500", service->endpoint()));
    ASSERT_TRUE(ScoreService::write("bob", "300", service->endpoint()));
    table(*service);
    const auto pieces = ScoreService::explode('@', lastReply);
    // One piece for the head and three for each of the two rows: 1 + 2 * 3 = 7. An "@" anywhere in
    // the headers would shift the pieces and the game would read names as scores.
    ASSERT_EQ(pieces.size(), 7u) << lastReply;
    EXPECT_THAT(pieces[0], HasSubstr("HTTP/1.1 200"));
    EXPECT_THAT(pieces[0], HasSubstr("Connection: close"));
    // The first piece ending in the blank line proves two things at once: the headers hold no "@",
    // and the body begins with one.
    EXPECT_TRUE(pieces[0].size() >= 4 && pieces[0].compare(pieces[0].size() - 4, 4, "\r\n\r\n") == 0) << pieces[0];
    EXPECT_THAT(tableOf(lastReply.c_str()), ::testing::ElementsAre(Row{"ann", "500"}, Row{"bob", "300"}));

    // An empty table is a reply without "@".
    ScoredProcess empty(otherDb(), dir.path() / "empty.log", key);
    char reply[scoreReplySize];
    ASSERT_TRUE(ScoreService::read(reply, empty.endpoint()));
    // A single piece is what makes tableOf() return no rows, so an empty table reads as empty and
    // not as a broken row.
    EXPECT_EQ(ScoreService::explode('@', reply).size(), 1u);
}

TEST_P(ScoredStoresTest, TableKeepsTheBestHundredAndFitsTheReplyBuffer) {
    // The longest scores there are, which the default plausibility limit would refuse.
    auto service = start({"--submit-burst", "1000", "--max-score", "2147483647"});
    for (int i = 0; i < 105; ++i) {
        char name[16];
        // Five letters and seven zero-padded digits make exactly 12 characters, and with the
        // terminator they fit the 16-byte buffer.
        std::snprintf(name, sizeof name, "pilot%07d", i); // 12 characters, the longest name
        // Scores fall by 1000 with each pilot but keep ten digits throughout: the last is
        // 2147483647 - 104000 = 2147379647. Each row is thus as wide as a row can be.
        const std::string score = std::to_string(2147483647 - i * 1000);
        ASSERT_EQ(statusOf(rawGet(service->port(), submissionTarget(name, score, signatureFor(name, score, key)))), 200);
    }
    const auto rows = table(*service);
    ASSERT_EQ(rows.size(), 100u);
    EXPECT_EQ(rows.front(), (Row{"pilot0000000", "2147483647"}));
    // Index 99 is the hundredth best, with 2147384647. Pilots 100 to 104 were accepted too but
    // fall outside the table.
    EXPECT_EQ(rows.back(), (Row{"pilot0000099", std::to_string(2147483647 - 99 * 1000)}));
    // The bound is on the whole reply, head included, with a full table of the widest rows, so a
    // header added to the service counts against it as well.
    EXPECT_LT(lastReply.size(), 4000u);
}

TEST_P(ScoredStoresTest, TamperedOrMalformedSubmissionsAreRefusedWithAReason) {
    auto service = start();
    const std::string good = signatureFor("ann", "500", key);
    std::string flipped = good;
    // Changes one digit into another digit, 4 into 5 or 9 into 0, leaving length and character set
    // as they were. Only a comparison of the signature itself can then refuse it.
    flipped[2] = flipped[2] == '9' ? '0' : static_cast<char>(flipped[2] + 1);
    // The cases for bad names and scores carry a signature made for exactly the value they send,
    // so it is the rule on the value that must refuse them. The encoded space is signed in its
    // decoded form for the same reason. 2147483648 is one more than a signed 32-bit integer holds.
    // The reason word keeps a case from passing through the wrong refusal.
    const struct {
        const char* what;
        std::string target;
        int status;
        const char* reason;
    } cases[] = {
        {"name changed", submissionTarget("amy", "500", good), 400, "signature"},
        {"score changed", submissionTarget("ann", "501", good), 400, "signature"},
        {"signature digit changed", submissionTarget("ann", "500", flipped), 400, "signature"},
        {"signature under another key", submissionTarget("ann", "500", signatureFor("ann", "500", "otherkey1234")),
         400, "signature"},
        {"signature shorter than 60", submissionTarget("ann", "500", good.substr(0, 59)), 400, "signature"},
        {"signature with a letter", submissionTarget("ann", "500", good + "x"), 400, "signature"},
        {"no signature", scriptPath + "?modo=escritura&user=ann&punt=500", 400, "signature"},
        {"upper-case name", submissionTarget("Ann", "500", signatureFor("Ann", "500", key)), 400, "name"},
        {"13-character name", submissionTarget("abcdefghijklm", "5", signatureFor("abcdefghijklm", "5", key)), 400,
         "name"},
        {"empty name", submissionTarget("", "5", signatureFor("", "5", key)), 400, "name"},
        {"encoded space in name", submissionTarget("a%20b", "5", signatureFor("a b", "5", key)), 400, "name"},
        {"12-digit score", submissionTarget("ann", "100000000000", signatureFor("ann", "100000000000", key)), 400,
         "score"},
        {"score beyond 32 bits", submissionTarget("ann", "2147483648", signatureFor("ann", "2147483648", key)), 400,
         "score"},
        {"negative score", submissionTarget("ann", "-5", signatureFor("ann", "-5", key)), 400, "score"},
        {"empty score", submissionTarget("ann", "", signatureFor("ann", "", key)), 400, "score"},
        {"unknown modo", scriptPath + "?modo=borrar&user=ann", 400, "modo"},
    };
    // The game decides by looking for the accepted word, so its absence matters as much as the
    // status. The reply also has to say "refused" and name the field at fault.
    for (const auto& c : cases) {
        const std::string reply = rawGet(service->port(), c.target);
        EXPECT_EQ(statusOf(reply), c.status) << c.what << "\n" << reply;
        EXPECT_THAT(reply, Not(HasSubstr(acceptedWord))) << c.what;
        EXPECT_THAT(reply, HasSubstr("refused")) << c.what;
        EXPECT_THAT(reply, HasSubstr(c.reason)) << c.what;
    }
    // Checked after the whole list: a case that was answered with an error but stored anyway would
    // show up here as a row.
    EXPECT_TRUE(table(*service).empty()) << lastReply;
    // The untampered one still goes through.
    EXPECT_EQ(statusOf(rawGet(service->port(), submissionTarget("ann", "500", good))), 200);
    EXPECT_THAT(table(*service), ::testing::ElementsAre(Row{"ann", "500"}));
}

TEST_P(ScoredStoresTest, OnlyGetStoresASubmission) {
    auto service = start();
    const std::string target = submissionTarget("ann", "500", signatureFor("ann", "500", key));
    // HEAD is the one to watch. It is answered like GET for the table, but here it would store a
    // score, so it has to be refused along with the others. The status is only required to be an
    // error, since which one it is may differ by method.
    for (const char* method : {"HEAD", "POST", "PUT", "DELETE", "OPTIONS"}) {
        SCOPED_TRACE(method);
        const std::string reply =
            rawExchange(service->port(), std::string(method) + " " + target +
                                             " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n");
        EXPECT_GE(statusOf(reply), 400) << reply;
        EXPECT_THAT(reply, Not(HasSubstr("correctamente")));
        // Looked at after each method and not once at the end, so the trace names the method that
        // stored something.
        EXPECT_TRUE(table(*service).empty()) << lastReply;
    }
    // The same target succeeds with GET, which shows that the refusals above were due to the
    // method and not to the request.
    EXPECT_EQ(statusOf(rawGet(service->port(), target)), 200);
    EXPECT_THAT(table(*service), ::testing::ElementsAre(Row{"ann", "500"}));
}

TEST_P(ScoredStoresTest, PublicPageIsServedOnTheRootAndOnTheScriptWithoutModo) {
    auto service = start();
    ASSERT_TRUE(ScoreService::write("ann", "500", service->endpoint()));
    // Both targets must give the page: the root for a browser, and the script's path when it
    // carries no modo to select reading or writing.
    for (const std::string& target : {std::string("/"), scriptPath}) {
        const std::string reply = rawGet(service->port(), target);
        EXPECT_EQ(statusOf(reply), 200) << target;
        EXPECT_THAT(reply, HasSubstr("Content-Type: text/html")) << target;
        EXPECT_THAT(reply, HasSubstr("Velmor Corvane")) << target;
        // The angle brackets show the name as the text of an element, so a name that merely occurs
        // somewhere in the page's source would not pass.
        EXPECT_THAT(reply, HasSubstr(">ann<")) << target;
    }
    EXPECT_EQ(statusOf(rawGet(service->port(), "/files/other.php")), 404);
}

TEST_F(ScoredTest, OversizedRequestIsRefused) {
    auto service = start();
    // The 20000 digits stay under the 32 KiB at which the service drops a connection unanswered,
    // so this request still has to get a proper error reply.
    const std::string reply = rawGet(service->port(), submissionTarget("ann", "500", std::string(20000, '1')));
    EXPECT_GE(statusOf(reply), 400);
    EXPECT_THAT(reply, Not(HasSubstr(acceptedWord)));
    EXPECT_TRUE(table(*service).empty());
}

// A connection to the service on loopback, for clients that misbehave.
int connectTo(int port) {
    // The close-on-exec flag keeps this socket out of service processes the tests start later. A
    // copy inherited there would hold the connection open after the test had closed its own. The
    // caller owns the returned descriptor, and -1 means the connection failed.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True once the service has closed (or reset) the connection.
bool peerClosed(int fd) {
    // A zero time-out makes this a glance and not a wait, so callers poll it in a loop. Hang-ups
    // and errors are reported by poll without being asked for.
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    char chunk[4096];
    // Reading nothing means an orderly close, and an error other than "try again" means a reset.
    // If the service sent something before closing, this call discards up to 4096 bytes of it and
    // returns false; a later call then sees the close.
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

TEST_F(ScoredTest, EndlessRequestIsCutOffInsteadOfBuffered) {
    auto service = start();
    // One case never ends the request line and the other never ends the headers, because a limit
    // on only one of the two would leave the other growing without bound.
    const struct {
        const char* what;
        std::string start, filler;
    } cases[] = {
        {"request line without an end", "GET /", std::string(4096, 'a')},
        {"headers without an end", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n", "X-Filler: " + std::string(100, 'f') + "\r\n"},
    };
    // 8 MiB are offered and the test passes below half of that, 4 MiB. The gap leaves ample room
    // for what the kernel buffers on both sides of the connection.
    constexpr std::size_t offered = 8 << 20;
    for (const auto& c : cases) {
        const int fd = connectTo(service->port());
        ASSERT_GE(fd, 0);
        sendAll(fd, c.start);
        std::size_t taken = 0;
        const auto begin = std::chrono::steady_clock::now();
        // The clock ends the loop when the service neither reads nor hangs up, a state in which
        // poll would keep reporting a full buffer.
        while (taken < offered && std::chrono::steady_clock::now() - begin < std::chrono::seconds(20)) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            // Without MSG_NOSIGNAL, sending to a connection the service has closed would raise
            // SIGPIPE and end the whole test program. MSG_DONTWAIT returns control to the loop so
            // that its deadline still holds.
            const ssize_t n = ::send(fd, c.filler.data(), c.filler.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            if (n <= 0) break; // the service hung up
            // Counts what the kernel accepted, which is more than the service has read. That is
            // why the limit checked afterwards is so much higher than the service's own 32 KiB.
            taken += static_cast<std::size_t>(n);
        }
        ::close(fd);
        // Socket buffers hold a few hundred kilobytes; the service itself must stop long before megabytes.
        EXPECT_LT(taken, offered / 2) << c.what;
    }
    // And it still serves the game, and says why it hung up.
    EXPECT_TRUE(ScoreService::write("ann", "500", service->endpoint()));
    EXPECT_THAT(readFile(log()), HasSubstr("127.0.0.1 dropped: request over 32 KiB"));
}

TEST_F(ScoredTest, ClientDrippingItsRequestIsHungUpOnWithinSeconds) {
    auto service = start();
    const int fd = connectTo(service->port());
    ASSERT_GE(fd, 0);
    sendAll(fd, "GET / HTTP/1.1\r\n");
    const auto begin = std::chrono::steady_clock::now();
    bool closed = false;
    // Each line well inside the read time-out, so only a limit on the whole request can end it.
    while (!closed && std::chrono::steady_clock::now() - begin < std::chrono::seconds(15)) {
        // A line of 11 bytes every 300 ms comes to fewer than 20 lines in 5 s, a few hundred bytes
        // at most. The size limit is therefore far away and only the deadline on the whole request
        // can end the connection.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        closed = peerClosed(fd) || ::send(fd, "X-Drip: 1\r\n", 11, MSG_NOSIGNAL) < 0;
    }
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    ::close(fd);
    EXPECT_TRUE(closed);
    // The service's deadline is 5 s; the other 3 s are slack for a loaded machine. The loop runs
    // on to 15 s so that a late close is measured and reported as late.
    EXPECT_LT(took, 8.0);
    EXPECT_THAT(readFile(log()), HasSubstr("127.0.0.1 dropped: request not complete within 5 s"));
}

// One answer off a connection that stays open, ended by its Content-Length (by its head alone when
// no body follows: HEAD, "100 Continue"); whatever came after it stays in `pending`. Empty when the
// connection ends first or nothing comes within 10 s.
std::string readAnswer(int fd, std::string& pending, bool bodyFollows = true) {
    const auto begin = std::chrono::steady_clock::now();
    for (;;) {
        // What is already in pending is examined before the socket is read, because an earlier
        // call may have received this answer together with its own.
        const std::size_t headEnd = pending.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            const std::size_t at = pending.find("Content-Length: ");
            // A missing header gives npos, which is not less than headEnd, so the length becomes
            // 0. The same comparison ignores a Content-Length that belongs to the next answer in
            // the buffer. The 16 skips the header's name, colon and space.
            const std::size_t length = bodyFollows && at < headEnd ? std::stoul(pending.substr(at + 16)) : 0;
            if (pending.size() >= headEnd + 4 + length) {
                // Takes exactly one answer and leaves the surplus. With two answers received in
                // one read, the first call returns the first and the next call finds the second
                // without waiting.
                std::string answer = pending.substr(0, headEnd + 4 + length);
                pending.erase(0, answer.size());
                return answer;
            }
        }
        if (std::chrono::steady_clock::now() - begin > std::chrono::seconds(10)) return {};
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char chunk[4096];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return {};
        pending.append(chunk, static_cast<std::size_t>(n));
    }
}

TEST_F(ScoredTest, ConnectionAskingToBeKeptServesFiveRequestsEachWithinItsOwnBounds) {
    auto service = start();
    const std::string tableRequest = "GET " + scriptPath +
                                     "?modo=lectura HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n\r\n";
    {
        // Kept for five, the last answered with its close; two sent at once are both answered,
        // whether sent right after an answer or a while after it, when the connection is idle.
        const int fd = connectTo(service->port());
        ASSERT_GE(fd, 0);
        std::string pending;
        sendAll(fd, tableRequest);
        // The five requests are sent as one, then two together before the second answer is read,
        // then two more before the fourth: 1 + 2 + 2 = 5. The answers are read one at a time
        // regardless of how the requests were grouped.
        for (int n = 1; n <= 5; ++n) {
            if (n == 2) sendAll(fd, tableRequest + tableRequest);
            if (n == 4) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                sendAll(fd, tableRequest + tableRequest);
            }
            const std::string answer = readAnswer(fd, pending);
            EXPECT_EQ(statusOf(answer), 200) << n << answer;
            // The first four answers offer to keep the connection and must not announce a close.
            // The fifth reverses this, which tells a client not to send a sixth request.
            if (n < 5) {
                EXPECT_THAT(answer, HasSubstr("Keep-Alive: timeout=5, max=5")) << n;
                EXPECT_THAT(answer, Not(HasSubstr("Connection: close"))) << n;
            } else {
                EXPECT_THAT(answer, HasSubstr("Connection: close"));
            }
        }
        waitForPeerClose(fd, 4000);
        // Five requests gave five answers; anything left over would be an answer nobody asked for.
        EXPECT_TRUE(pending.empty());
        ::close(fd);
    }
    // Each case first uses up one good request, so a limit that was measured only on the first
    // request of a connection would fail here. 40000 characters exceed 32 KiB, which is 32768
    // bytes. The idle case expects no log line, since a client that has finished did nothing
    // wrong.
    const struct {
        const char* what;
        std::string second; // sent on the kept connection after one answer
        const char* logged; // why the service hung up, or nullptr for a plain close
    } cases[] = {
        {"a second request over 32 KiB", "GET /?x=" + std::string(40000, 'a'), "dropped: request over 32 KiB"},
        {"a second request dripped", "GET / HTTP/1.1\r\n", "dropped: request not complete within 5 s"},
        {"nothing more", "", nullptr},
    };
    for (const auto& c : cases) {
        const int fd = connectTo(service->port());
        ASSERT_GE(fd, 0);
        std::string pending;
        sendAll(fd, tableRequest);
        ASSERT_EQ(statusOf(readAnswer(fd, pending)), 200) << c.what;
        // The clock starts after the first answer, so the 8 s cover the second request alone: 5 s
        // of the service's limit and some slack.
        const auto begin = std::chrono::steady_clock::now();
        sendAll(fd, c.second);
        waitForPeerClose(fd, 10000);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        ::close(fd);
        EXPECT_LT(took, 8.0) << c.what;
        if (c.logged) {
            EXPECT_THAT(fileShowing(log(), c.logged), HasSubstr(c.logged)) << c.what;
        }
    }
    // The game's own request, which does not ask, is answered and closed as ever.
    const std::string gameAnswer = rawGet(service->port(), scriptPath + "?modo=lectura");
    EXPECT_THAT(gameAnswer, HasSubstr("Connection: close"));
    EXPECT_THAT(gameAnswer, Not(HasSubstr("Keep-Alive")));
}

// An answer's head is held back to leave with its body; an answer that has none, or a word the
// client waits for before it sends the rest, must still go out.
TEST_F(ScoredTest, KeptConnectionGetsAnswersWithoutABodyBeforeItSendsMore) {
    auto service = start();
    const int fd = connectTo(service->port());
    ASSERT_GE(fd, 0);
    std::string pending;
    sendAll(fd, "HEAD " + scriptPath + "?modo=lectura HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n\r\n");
    // The last argument says that no body follows. A HEAD answer may still state the
    // Content-Length of the body it leaves out, and waiting for those bytes would run into the 10
    // s limit.
    const std::string head = readAnswer(fd, pending, false);
    EXPECT_EQ(statusOf(head), 200) << head;
    EXPECT_THAT(head, HasSubstr("Keep-Alive: timeout=5, max=5"));
    const std::string body = "replay";
    sendAll(fd, "POST " + std::string(replayUploadPath) + "?user=ann&punt=500 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                "Connection: keep-alive\r\nExpect: 100-continue\r\nContent-Length: " + std::to_string(body.size()) +
                "\r\n\r\n");
    // The body is not sent until this interim answer arrives. If the service kept it back to send
    // along with the final one, both sides would wait for each other and this read would come back
    // empty.
    const std::string goOn = readAnswer(fd, pending, false);
    EXPECT_EQ(statusOf(goOn), 100) << goOn;
    sendAll(fd, body);
    const std::string answer = readAnswer(fd, pending);
    // The 404 is the final answer to the upload, and reading it through its Content-Length leaves
    // the connection at a clean boundary. That is what the empty pending buffer then confirms.
    EXPECT_EQ(statusOf(answer), 404) << answer; // no such submission: the upload was read whole
    EXPECT_TRUE(pending.empty()) << pending;
    ::close(fd);
}

TEST_F(ScoredTest, IdleConnectionsHeldOpenDoNotLockTheGameOut) {
    auto service = start();
    std::vector<int> idle;
    // These connections come from the same address as the game and send nothing at all, so the
    // service has no request on which to judge them.
    for (int i = 0; i < 40; ++i) {
        const int fd = connectTo(service->port());
        ASSERT_GE(fd, 0);
        idle.push_back(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // all taken in by the service
    char reply[scoreReplySize];
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_TRUE(ScoreService::read(reply, service->endpoint()));
    // 2 s is well below the 5 s after which the idle connections would be cut. The game is thus
    // served beside them and not because they have gone.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(), 2.0);
    for (int fd : idle) ::close(fd);
}

// Clients that have begun a request and say no more hold no thread of the service.
TEST_F(ScoredTest, SlowClientsWithRequestsBegunLeaveOthersServed) {
    auto service = start();
    std::vector<int> slow;
    for (int i = 0; i < 60; ++i) {
        const int fd = connectFrom("127.0.0.2", service->port());
        ASSERT_GE(fd, 0);
        sendAll(fd, "GET / HTTP/1.1\r\n");
        slow.push_back(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // each taken by a worker
    // Seconds since a given moment as a double, so that the limits can be written as plain
    // numbers.
    const auto took = [](Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); };
    // Well before the slow ones' 5 s are up.
    auto begin = Clock::now();
    EXPECT_TRUE(ScoreService::write("ann", "500", service->endpoint()));
    EXPECT_LT(took(begin), 2.0);
    begin = Clock::now();
    EXPECT_THAT(table(*service), ::testing::ElementsAre(Row{"ann", "500"}));
    EXPECT_LT(took(begin), 2.0);
    for (int fd : slow) ::close(fd);
}

// The connections an address holds beyond its share, closed at once.
int closedWithin(const std::vector<int>& fds, std::size_t atLeast, std::chrono::seconds within) {
    int closed = 0;
    // A closed connection keeps looking closed, so without this record it would be counted again
    // on each pass.
    std::vector<bool> seen(fds.size(), false);
    for (const auto until = Clock::now() + within; Clock::now() < until;) {
        for (std::size_t i = 0; i < fds.size(); ++i)
            if (!seen[i] && peerClosed(fds[i])) {
                seen[i] = true;
                ++closed;
            }
        // Tested after a full pass, so the result can exceed atLeast. When time runs out first the
        // count so far is returned, and the caller's expectation reports the shortfall. The
        // descriptors stay open and remain the caller's to close.
        if (static_cast<std::size_t>(closed) >= atLeast) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return closed;
}

TEST_F(ScoredTest, FloodOfConnectionsBeyondTheAddressShareIsClosedAtOnceAndTheRestAtTheirDeadline) {
    auto service = start();
    constexpr int flood = 500; // far more than one address may hold open
    // Holds only connections that were established; the expectations below are worked out from its
    // size and not from the number attempted.
    std::vector<int> held;
    for (int i = 0; i < flood; ++i) {
        const int fd = connectTo(service->port());
        if (fd >= 0) held.push_back(fd);
    }
    // With 500 connections and a share of 64, at least 436 have to be closed within 3 s. That is
    // before the 5 s deadline of the remaining ones, so the two kinds of close cannot be confused.
    EXPECT_GE(closedWithin(held, held.size() - 64, std::chrono::seconds(3)), static_cast<int>(held.size()) - 64);
    // Another address is served meanwhile; this one again once its idle share has had its 5 s.
    const std::string table = "GET " + scriptPath + "?modo=lectura HTTP/1.1\r\nHost: x\r\n\r\n";
    EXPECT_EQ(statusOf(rawExchange(service->port(), table, "127.0.0.3")), 200);
    // This call starts with a fresh record and so counts the connections closed earlier once more.
    // The target is therefore the full number and not just the last 64.
    EXPECT_EQ(closedWithin(held, held.size(), std::chrono::seconds(9)), static_cast<int>(held.size()));
    for (int fd : held) ::close(fd);
    EXPECT_TRUE(ScoreService::write("ann", "500", service->endpoint()));
    EXPECT_THAT(readFile(log()), HasSubstr("http: Server reached connection limit"));
}

TEST_F(ScoredTest, ThousandConnectionsHeldFromOneAddressLeaveOthersServedWithinASecond) {
    constexpr int held = 1000;
    // Each connection is a descriptor in this process. The extra 256 leave room for logs,
    // databases and the test's own requests.
    ASSERT_TRUE(raiseOpenFileLimit(held + 256));
    const auto took = [](Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); };
    // Both kinds have to be covered because they end differently: an idle connection is closed
    // without a word, while one with a request begun leaves a line in the log.
    const struct {
        const char* what;
        std::string firstBytes; // sent on each held connection, which then says nothing more
        const char* logged;     // what the service says of those it cuts at their deadline
    } cases[] = {
        {"idle", "", nullptr},
        {"request begun", "GET / HTTP/1.1\r\n", "127.0.0.2 dropped: request not complete within 5 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Directory, log and service are new for each case, so a line found in the log belongs to
        // this case and the table starts empty.
        TempDir runDir;
        const auto runLog = runDir.path() / "scored.log";
        ScoredProcess service(runDir.path() / "scores.sqlite3", runLog, key);
        ASSERT_TRUE(service.started()) << readFile(runLog);
        std::vector<int> hostile;
        for (int i = 0; i < held; ++i) {
            const int fd = connectFrom("127.0.0.2", service.port());
            ASSERT_GE(fd, 0) << i;
            // The result is ignored on purpose: the service may already have closed a connection
            // beyond the share, and failing to write to it is then expected.
            if (!c.firstBytes.empty()) ::send(fd, c.firstBytes.data(), c.firstBytes.size(), MSG_NOSIGNAL);
            hostile.push_back(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // all taken in by the service

        auto begin = Clock::now();
        EXPECT_TRUE(ScoreService::write("ann", "500", service.endpoint()));
        EXPECT_LT(took(begin), 1.0);
        begin = Clock::now();
        EXPECT_THAT(table(service), ::testing::ElementsAre(Row{"ann", "500"}));
        EXPECT_LT(took(begin), 1.0);

        // No more than one address's share is held, and that share only until its deadline.
        EXPECT_GE(closedWithin(hostile, held - 64, std::chrono::seconds(2)), held - 64);
        EXPECT_EQ(closedWithin(hostile, held, std::chrono::seconds(9)), held);
        for (int fd : hostile) ::close(fd);
        if (c.logged) {
            EXPECT_THAT(fileShowing(runLog, c.logged), HasSubstr(c.logged));
        }
        EXPECT_THAT(readFile(runLog), Not(HasSubstr("127.0.0.1 dropped")));
    }
}

TEST_P(ScoredStoresTest, FiftyClientsSubmittingAtOnceAreAllStored) {
    auto service = start();
    constexpr int clients = 50;
    // Requests are signed and assembled before the threads start, so that the time this takes does
    // not spread out their arrival.
    std::vector<std::string> requests;
    for (int i = 0; i < clients; ++i) {
        const std::string name = "racer" + std::to_string(i);
        const std::string score = std::to_string(1000 + i);
        requests.push_back("GET " + submissionTarget(name, score, signatureFor(name, score, key)) +
                           " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    }
    // A starting line: each thread counts itself in and spins until all 50 are there, so the
    // requests reach the service as close together as possible. They share one address, so the
    // default allowance has to admit 50 at once.
    std::atomic<int> ready{0};
    std::atomic<int> accepted{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            ++ready;
            while (ready < clients) std::this_thread::yield();
            if (rawExchange(service->port(), requests[i]).find(acceptedWord) != std::string::npos) ++accepted;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(accepted, clients);
    const auto rows = table(*service);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(clients));
    // Scores run from 1000 to 1049 in step with the names, so checking the size and both ends
    // shows that none was lost and the order is right.
    EXPECT_EQ(rows.front(), (Row{"racer49", "1049"}));
    EXPECT_EQ(rows.back(), (Row{"racer0", "1000"}));
}

TEST_P(ScoredStoresTest, SubmissionsBeyondTheAddressAllowanceAreRefused) {
    // Three submissions may come at once, and after that only one a minute is earned back. The
    // fourth follows immediately and so finds nothing left.
    auto service = start({"--submit-burst", "3", "--submit-per-minute", "1"});
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(ScoreService::write("ann", std::to_string(i + 1), service->endpoint()));
    const std::string reply = rawGet(service->port(), submissionTarget("ann", "9", signatureFor("ann", "9", key)));
    EXPECT_EQ(statusOf(reply), 429);
    EXPECT_THAT(reply, Not(HasSubstr(acceptedWord)));
    // The refused 9 would have been ann's best. The table still showing 3 proves that it was
    // turned away before it was stored.
    EXPECT_THAT(table(*service), ::testing::ElementsAre(Row{"ann", "3"}));
}

TEST_P(ScoredStoresTest, ScoresSurviveARestartAndSigtermStopsCleanly) {
    {
        // The inner block ends the first service before the second opens the same database. What
        // the second one lists can then only have come from storage.
        auto service = start();
        ASSERT_TRUE(ScoreService::write("ann", "500", service->endpoint()));
        ASSERT_TRUE(ScoreService::write("bob", "300", service->endpoint()));
        EXPECT_EQ(service->stop(), 0);
    }
    EXPECT_THAT(readFile(log()), HasSubstr("velmor-scored stopped"));
    auto again = start();
    EXPECT_THAT(table(*again), ::testing::ElementsAre(Row{"ann", "500"}, Row{"bob", "300"}));
    ASSERT_TRUE(ScoreService::write("cyd", "400", again->endpoint()));
    EXPECT_EQ(again->stop(), 0);
}

TEST_F(ScoredTest, SigtermDuringAWriteFinishesItAndTheReplyTellsTheTruth) {
    auto service = start();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database().c_str(), &db), SQLITE_OK);
    // The service's own start-up may still be finishing a write: the lock is taken after it.
    sqlite3_busy_timeout(db, 5000);
    // BEGIN IMMEDIATE takes SQLite's write lock at once. The service can read the submission but
    // its own write has to wait, which holds it in the middle of the work when the stop arrives.
    ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK); // the write waits
    std::string reply;
    std::thread submitter([&] {
        reply = rawGet(service->port(), submissionTarget("ann", "500", signatureFor("ann", "500", key)));
    });
    // The stop must come once the service has read the submission and waits on the lock: with
    // the machine loaded, reading it can take a good part of a second, so the margins are wide.
    std::thread releaser([&] {
        // The intended order is lock and submission at 0 s, stop at 1.5 s, release at 3 s. For
        // some 1.5 s the service is thus stopping with a write outstanding, and it must neither
        // abandon that write nor give up on the lock.
        std::this_thread::sleep_for(std::chrono::milliseconds(3000));
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(service->stop(), 0);
    // The submitter writes to reply without a lock, so it must be joined before reply is read. The
    // connection may be closed only after the releaser has finished with it.
    submitter.join();
    releaser.join();
    sqlite3_close(db);
    EXPECT_THAT(reply, HasSubstr(acceptedWord)) << reply;
    // The accepted word alone would not prove anything; a new service on the same file shows that
    // the confirmed score was really stored.
    auto again = start();
    EXPECT_THAT(table(*again), ::testing::ElementsAre(Row{"ann", "500"}));
}

TEST_F(ScoredTest, SigtermRightAfterStartStillStopsIt) {
    // Repeated because what is sought is a matter of timing: a signal arriving before the service
    // is fully set up must neither be lost nor end it with an error status.
    for (int i = 0; i < 5; ++i) {
        auto service = start();
        EXPECT_EQ(service->stop(5000), 0) << i;
    }
}

TEST_F(ScoredTest, DatabaseIsVersionedAndInWalMode) {
    {
        auto service = start();
        ASSERT_TRUE(ScoreService::write("ann", "500", service->endpoint()));
        EXPECT_EQ(service->stop(), 0);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database().c_str(), &db), SQLITE_OK);
    const auto single = [db](const char* sql) { return sqliteValue(db, sql); };
    // Compared with the schema's own function and not with a number, so a new schema version needs
    // no change here.
    EXPECT_EQ(single("PRAGMA user_version"), std::to_string(scored::schemaVersion()));
    // WAL mode is recorded in the database file, so a connection opened after the service has gone
    // still reports it.
    EXPECT_EQ(single("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(single("SELECT count(*) FROM submissions"), "1");
    // A database from a newer service is left alone: this one refuses to start on it.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    ScoredProcess refused(database(), log(), key);
    EXPECT_FALSE(refused.started());
    // Exit status 1 is what the tests expect for a database that cannot be used; a missing or too
    // short key gives 2.
    EXPECT_EQ(refused.waitExit(5000), 1);
    EXPECT_THAT(readFile(log()), HasSubstr("newer"));
}

TEST_F(ScoredTest, DatabaseThatFailsGivesErrorRepliesNeverASuccess) {
    auto service = start();
    ASSERT_TRUE(ScoreService::write("ann", "500", service->endpoint()));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database().c_str(), &db), SQLITE_OK);

    // Locked by another writer (an operator's shell, a stuck job): the submission is not stored.
    ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // bob's 900 would lead the table. If it had been stored in spite of the 503, the check after
    // the rollback would show it in first place.
    const std::string locked = rawGet(service->port(), submissionTarget("bob", "900", signatureFor("bob", "900", key)));
    EXPECT_EQ(statusOf(locked), 503) << locked;
    EXPECT_THAT(locked, Not(HasSubstr(acceptedWord)));
    ASSERT_EQ(sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_THAT(table(*service), ::testing::ElementsAre(Row{"ann", "500"}));

    // Unreadable: the table is an error, not an empty table.
    ASSERT_EQ(sqlite3_exec(db, "DROP TABLE best_scores", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    const std::string broken = rawGet(service->port(), scriptPath + "?modo=lectura");
    EXPECT_EQ(statusOf(broken), 503) << broken;
    // The game takes a reply without "@" as having no rows, so the status and this check together
    // separate a failure from a valid table.
    EXPECT_THAT(broken, Not(HasSubstr("@")));
    EXPECT_EQ(statusOf(rawGet(service->port(), "/")), 503);
    // A submission needs the missing table too, so it must fail as the two reads did and not be
    // confirmed with only part of its work done.
    EXPECT_EQ(statusOf(rawGet(service->port(), submissionTarget("cyd", "1", signatureFor("cyd", "1", key)))), 503);
    // Each refusal's reason is in the log, in the database's own words.
    EXPECT_THAT(readFile(log()), HasSubstr("127.0.0.1 database: beginning the write: database is locked"));
    EXPECT_THAT(readFile(log()), HasSubstr("no such table: best_scores"));
}

// Every row of a score file, as "name=score", read straight from the file.
std::vector<std::string> rowsInFile(const std::filesystem::path& file) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    // Opened read-only so that a missing file is not created: looking for evidence must not
    // produce it. Any failure gives an empty list, which the caller's comparison then reports.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT name, score FROM best_scores ORDER BY score DESC", -1, &statement,
                               nullptr) == SQLITE_OK)
            while (sqlite3_step(statement) == SQLITE_ROW)
                rows.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))) + "=" +
                               std::to_string(sqlite3_column_int64(statement, 1)));
        // The statement is released before the connection, since sqlite3_close refuses while one
        // is outstanding. Both calls accept the null that a failed step leaves.
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}

TEST_F(ScoredTest, DatabaseFilesDeletedOrReplacedUnderTheServiceLoseNoConfirmedScore) {
    // In the three deletions the earlier score of ann must survive along with the later one of
    // cyd. In the replacement the new file's table wins, so ann is expected in the copy kept aside
    // and not in the table.
    const struct {
        const char* what;
        std::function<void(const std::filesystem::path& database)> harm;
        const char* logged;
        std::vector<Row> tableAfterRestart; // every confirmed score, and the scores of a replacement
        bool copiedAside;                   // the old content is kept beside the replacement
    } cases[] = {
        {"database deleted", [](const auto& db) { std::filesystem::remove(db); }, "database file was deleted",
         {Row{"cyd", "300"}, Row{"ann", "100"}}, false},
        {"WAL deleted", [](const auto& db) { std::filesystem::remove(db.string() + "-wal"); }, "WAL file was deleted",
         {Row{"cyd", "300"}, Row{"ann", "100"}}, false},
        {"shared memory deleted", [](const auto& db) { std::filesystem::remove(db.string() + "-shm"); },
         "shared-memory file was deleted", {Row{"cyd", "300"}, Row{"ann", "100"}}, false},
        {"database replaced",
         [](const auto& db) {
             // Another service's table, moved into place as an operator restoring a copy would.
             const auto other = db.parent_path() / "other.sqlite3";
             {
                 // The inner block ends the second service before its file is renamed, so the file
                 // is no longer in use by it when it moves.
                 ScoredProcess elsewhere(other, db.parent_path() / "other.log", key);
                 ScoreService::write("zed", "50", elsewhere.endpoint());
             }
             // A rename swaps the file at the path in one step, while the running service still
             // has the old one open. The two differ only in identity, not in name.
             std::filesystem::rename(other, db);
         },
         "database file was replaced", {Row{"cyd", "300"}, Row{"zed", "50"}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir runDir;
        const auto database = runDir.path() / "scores.sqlite3";
        const auto runLog = runDir.path() / "scored.log";
        {
            ScoredProcess service(database, runLog, key);
            ASSERT_TRUE(service.started()) << readFile(runLog);
            ASSERT_TRUE(ScoreService::write("ann", "100", service.endpoint()));
            // ann is confirmed before this and bob is the first to write after it, so bob's
            // request is the one that has to discover the change.
            c.harm(database);
            // The open files are not those at the path any more: nothing is confirmed into them.
            const std::string reply =
                rawGet(service.port(), submissionTarget("bob", "200", signatureFor("bob", "200", key)));
            EXPECT_EQ(statusOf(reply), 503) << reply;
            EXPECT_THAT(reply, Not(HasSubstr("correctamente")));
            EXPECT_THAT(readFile(runLog), HasSubstr(c.logged));
            // It has opened the path again and stores into it.
            EXPECT_TRUE(ScoreService::write("cyd", "300", service.endpoint()));
            // Killed instead of stopped, so no orderly shutdown can write out or repair anything.
            // What the next service finds is what was on disk when cyd was confirmed.
            service.kill();
        }
        ScoredProcess again(database, runLog, key);
        ASSERT_TRUE(again.started()) << readFile(runLog);
        // bob appears in none of the expected tables: he was answered with 503, so he must not
        // turn up later as though he had been stored.
        EXPECT_EQ(table(again), c.tableAfterRestart) << readFile(runLog);
        std::vector<std::filesystem::path> copies;
        // A reverse search limited to position 0 is a test for a prefix. It is needed because the
        // rest of the copy's name is not fixed.
        for (const auto& entry : std::filesystem::directory_iterator(runDir.path()))
            if (entry.path().filename().string().rfind("scores.sqlite3.rescued-", 0) == 0) copies.push_back(entry);
        if (c.copiedAside) {
            ASSERT_EQ(copies.size(), 1u);
            EXPECT_THAT(readFile(runLog), HasSubstr(copies[0].string()));
            EXPECT_THAT(rowsInFile(copies[0]), ::testing::ElementsAre("ann=100"));
        } else {
            EXPECT_TRUE(copies.empty());
        }
    }
}

TEST_F(ScoredTest, ReadOnlySpellGives503WithTheDatabasesReasonAndThenHealsWithoutARestart) {
    auto service = start();
    ASSERT_TRUE(ScoreService::write("ann", "100", service->endpoint()));
    {
        // The directory is included along with the database and its WAL, so the service cannot get
        // round the obstacle by creating new files. The inner block ends the spell, after which
        // writing must work again.
        ReadOnlySpell spell({database(), database().string() + "-wal", dir.path()});
        if (!spell.active()) GTEST_SKIP() << "files cannot be made immutable here (needs root and ext4 or alike)";
        // Two refusals in a row, because the attempt after a failed write starts from a different
        // state than the first and must be refused just as clearly.
        for (const char* name : {"bob", "bea"}) {
            const std::string reply = rawGet(service->port(), submissionTarget(name, "200", signatureFor(name, "200", key)));
            EXPECT_EQ(statusOf(reply), 503) << reply;
            EXPECT_THAT(reply, Not(HasSubstr("correctamente")));
        }
        // The table can still be read.
        EXPECT_THAT(table(*service), ::testing::ElementsAre(Row{"ann", "100"}));
    }
    // The text differs with the way the write fails, so only the shape is checked: the step, the
    // database's message and its numeric code.
    EXPECT_THAT(readFile(log()), ::testing::ContainsRegex(R"(database: [a-z ]+: [a-zA-Z/ ]+ \(SQLite code [0-9]+\))"));
    // Once the files can be written again, so can scores: no restart.
    EXPECT_TRUE(ScoreService::write("cyd", "300", service->endpoint()));
    EXPECT_TRUE(ScoreService::write("dee", "400", service->endpoint()));
    // A kill right after the two confirmations shows that the scores reached the disk once the
    // files were writable, and not just the memory of the service.
    service->kill();
    auto again = start();
    EXPECT_THAT(table(*again), ::testing::ElementsAre(Row{"dee", "400"}, Row{"cyd", "300"}, Row{"ann", "100"}));
}

TEST_F(ScoredTest, LogHasOneLinePerRequestWithoutKeyOrSignature) {
    auto service = start();
    ASSERT_TRUE(ScoreService::write("ann", "500", service->endpoint()));
    // Signed here by hand so that the signature is known and can be searched for in the log. It is
    // valid for ann's 400 only; the request with the forged name reuses it and is refused.
    const std::string val = signatureFor("ann", "400", key);
    rawGet(service->port(), submissionTarget("ann", "400", val));
    // %0A decodes to a line feed. Written to the log undisguised, it would begin a new line whose
    // text the client had chosen.
    rawGet(service->port(), submissionTarget("evil%0Aforged", "1", val));
    table(*service);
    EXPECT_EQ(service->stop(), 0);
    const std::string log = readFile(this->log());
    EXPECT_THAT(log, Not(HasSubstr(key)));
    // Looking for the first 30 characters also catches a signature that was shortened before it
    // was logged.
    EXPECT_THAT(log, Not(HasSubstr(val.substr(0, 30))));
    EXPECT_THAT(log, Not(HasSubstr("val")));
    EXPECT_THAT(log, Not(HasSubstr("\nforged")));
    int requests = 0;
    for (std::size_t at = log.find("GET " + scriptPath); at != std::string::npos;
         at = log.find("GET " + scriptPath, at + 1))
        ++requests;
    // The write, the two requests made by hand and the table read are four requests to the script,
    // so refused ones are logged like the rest.
    EXPECT_EQ(requests, 4) << log;
}

TEST_F(ScoredTest, ScoresAboveWhatAGameReachesAreRefused) {
    // The limit itself is still accepted: 10000000 passes and 10000001 does not, and with
    // --max-score 500 the same holds for 500 and 501.
    const struct {
        std::vector<std::string> arguments;
        const char* score;
        bool stored;
    } cases[] = {
        {{}, "10000000", true},
        {{}, "10000001", false},
        {{}, "2147483647", false},
        {{"--max-score", "500"}, "500", true},
        {{"--max-score", "500"}, "501", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.score) + (c.arguments.empty() ? "" : " under --max-score " + c.arguments[1]));
        TempDir runDir;
        const auto runLog = runDir.path() / "scored.log";
        ScoredProcess service(runDir.path() / "scores.sqlite3", runLog, key, c.arguments);
        ASSERT_TRUE(service.started()) << readFile(runLog);
        const std::string reply = rawGet(service.port(), submissionTarget("ann", c.score, signatureFor("ann", c.score, key)));
        if (c.stored) {
            EXPECT_THAT(reply, HasSubstr("correctamente"));
            EXPECT_THAT(table(service), ::testing::ElementsAre(Row{"ann", c.score}));
        } else {
            EXPECT_EQ(statusOf(reply), 400) << reply;
            EXPECT_THAT(reply, HasSubstr("refused: the score is more than a game reaches"));
            EXPECT_TRUE(table(service).empty());
            // The refusal also has to leave the address, score and name in the log, so that an
            // operator can see who is sending such scores.
            EXPECT_THAT(readFile(runLog), HasSubstr(std::string("127.0.0.1 implausible score ") + c.score + " for ann"));
        }
    }
}

// A request to the operator interface, with its header and a loopback Host unless told otherwise.
std::string adminRequest(int port, const std::string& method, const std::string& target,
                         const std::string& headers = "X-Velmor-Admin: 1\r\nHost: 127.0.0.1\r\n") {
    // The given headers must each end in CRLF, because the Content-Length line and the blank line
    // are added directly after them. The explicit length of 0 marks a POST as complete without a
    // body.
    return rawExchange(port, method + " " + target + " HTTP/1.1\r\n" + headers + "Content-Length: 0\r\n\r\n");
}

TEST_P(ScoredStoresTest, OperatorRemovesANameAndBlocksAnAddressOnItsOwnLoopbackPort) {
    // Port 0 lets the system pick a free port, which keeps parallel runs from colliding.
    // adminPort() then tells which one it became.
    auto service = start({"--admin-listen", "127.0.0.1:0"});
    ASSERT_GT(service->adminPort(), 0);
    ASSERT_NE(service->adminPort(), service->port());
    const auto submitFrom = [&](const char* from, const std::string& name, const std::string& score) {
        return rawExchange(service->port(),
                           "GET " + submissionTarget(name, score, signatureFor(name, score, key)) +
                               " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
                           from);
    };
    ASSERT_THAT(submitFrom("127.0.0.1", "ann", "500"), HasSubstr("correctamente"));
    ASSERT_THAT(submitFrom("127.0.0.2", "forged", "9000000"), HasSubstr("correctamente"));
    ASSERT_THAT(submitFrom("127.0.0.2", "forged", "9500000"), HasSubstr("correctamente"));
    // Every stored submission is in the log with its address: the operator's trail.
    EXPECT_THAT(readFile(log()), ::testing::ContainsRegex("127\\.0\\.0\\.2 stored submission [0-9]+: forged 9500000"));
    EXPECT_THAT(readFile(log()), ::testing::ContainsRegex("127\\.0\\.0\\.1 stored submission [0-9]+: ann 500"));

    // None of it is reachable on the public port, nor without the header or with a foreign Host.
    const struct {
        const char* what;
        int port;
        std::string method, target, headers;
        int status;
    } refusals[] = {
        {"public port", service->port(), "POST", "/remove?name=ann", "X-Velmor-Admin: 1\r\nHost: 127.0.0.1\r\n", 404},
        {"no admin header", service->adminPort(), "POST", "/remove?name=ann", "Host: 127.0.0.1\r\n", 403},
        {"foreign Host", service->adminPort(), "POST", "/remove?name=ann", "X-Velmor-Admin: 1\r\nHost: evil.example\r\n", 403},
        {"GET cannot remove", service->adminPort(), "GET", "/remove?name=ann", "X-Velmor-Admin: 1\r\nHost: 127.0.0.1\r\n", 404},
        {"not an address", service->adminPort(), "POST", "/block?address=127.0.0", "X-Velmor-Admin: 1\r\nHost: 127.0.0.1\r\n", 400},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(statusOf(adminRequest(r.port, r.method, r.target, r.headers)), r.status);
    }
    // Four of the refused requests named ann, so her row still being here shows that none of them
    // had an effect.
    EXPECT_THAT(table(*service), ::testing::ElementsAre(Row{"forged", "9500000"}, Row{"ann", "500"}));

    const std::string removed = adminRequest(service->adminPort(), "POST", "/remove?name=forged");
    EXPECT_EQ(statusOf(removed), 200) << removed;
    EXPECT_THAT(removed, HasSubstr("removed forged: 3 rows")); // its table row and both submissions
    EXPECT_THAT(table(*service), ::testing::ElementsAre(Row{"ann", "500"}));

    EXPECT_EQ(statusOf(adminRequest(service->adminPort(), "POST", "/block?address=127.0.0.2")), 200);
    const std::string blocked = submitFrom("127.0.0.2", "forged", "9000000");
    EXPECT_EQ(statusOf(blocked), 403) << blocked;
    EXPECT_THAT(blocked, Not(HasSubstr("correctamente")));
    EXPECT_THAT(submitFrom("127.0.0.1", "bob", "300"), HasSubstr("correctamente"));
    EXPECT_THAT(readFile(log()), HasSubstr("admin removed forged: 3 rows"));
    EXPECT_THAT(readFile(log()), HasSubstr("admin blocked 127.0.0.2"));

    // The block outlives a restart, until it is lifted.
    EXPECT_EQ(service->stop(), 0);
    service = start({"--admin-listen", "127.0.0.1:0"});
    // The address directly after the blank line shows that it is the first entry of the body and
    // not a header that happens to contain it.
    EXPECT_THAT(adminRequest(service->adminPort(), "GET", "/blocked"), HasSubstr("\r\n\r\n127.0.0.2\n"));
    EXPECT_EQ(statusOf(submitFrom("127.0.0.2", "forged", "1")), 403);
    EXPECT_EQ(statusOf(adminRequest(service->adminPort(), "POST", "/unblock?address=127.0.0.2")), 200);
    EXPECT_THAT(submitFrom("127.0.0.2", "cyd", "100"), HasSubstr("correctamente"));
    EXPECT_THAT(table(*service), ::testing::ElementsAre(Row{"ann", "500"}, Row{"bob", "300"}, Row{"cyd", "100"}));
}

TEST_F(ScoredTest, ShortKeyIsRefusedAndAKeyFileOthersCanReadIsWarnedAbout) {
    // A few characters of key can be found by trying them all against one captured submission.
    ScoredProcess shortKey(database(), log(), "Zq81xw");
    EXPECT_FALSE(shortKey.started());
    EXPECT_EQ(shortKey.waitExit(5000), 2);
    EXPECT_THAT(readFile(log()), HasSubstr("at least 12"));
    // The message about the length must not quote the key it rejects, since a log is read by more
    // people than a key should be.
    EXPECT_THAT(readFile(log()), Not(HasSubstr("Zq81xw")));

    const std::filesystem::path keyFile = dir.path() / "key";
    // Mode 0644 lets other users read the file and must bring the warning; 0600 must not. The
    // second half guards against a warning that is given regardless.
    for (const auto& [mode, warned] : {std::pair{0644, true}, std::pair{0600, false}}) {
        {
            std::FILE* f = std::fopen(keyFile.c_str(), "w");
            std::fprintf(f, "%s\n", key.c_str());
            std::fclose(f);
        }
        // Set after the file is written because the mode fopen gives a new file depends on the
        // umask of whoever runs the tests.
        std::filesystem::permissions(keyFile, static_cast<std::filesystem::perms>(mode));
        // The octal mode is printed in decimal, so the logs are run420.log and run384.log.
        // Separate files matter, as the warning of the first run would otherwise be found in the
        // second.
        const std::filesystem::path runLog = dir.path() / ("run" + std::to_string(mode) + ".log");
        // The key argument is empty, so the key file is the only source from which the service can
        // take its key.
        ScoredProcess service(dir.path() / "scores.sqlite3", runLog, "", {"--key-file", keyFile.string()});
        ASSERT_TRUE(service.started()) << readFile(runLog);
        EXPECT_EQ(service.stop(), 0);
        const std::string text = readFile(runLog);
        EXPECT_EQ(text.find("readable by other users") != std::string::npos, warned) << mode << "\n" << text;
        EXPECT_THAT(text, Not(HasSubstr(key)));
    }
}

TEST_F(ScoredTest, RefusesToStartWithoutKeyAndExplainsItsOptions) {
    ScoredProcess keyless(database(), log(), "");
    EXPECT_FALSE(keyless.started());
    EXPECT_EQ(keyless.waitExit(5000), 2);
    EXPECT_THAT(readFile(log()), HasSubstr("no submission key"));

    const std::string keyFile = (dir.path() / "key").string();
    {
        std::FILE* f = std::fopen(keyFile.c_str(), "w");
        std::fprintf(f, "%s\n", key.c_str());
        std::fclose(f);
    }
    ScoredProcess fromFile(dir.path() / "other.sqlite3", log(), "", {"--key-file", keyFile});
    ASSERT_TRUE(fromFile.started()) << readFile(log());
    // Acceptance of a signed score shows that the key read from the file equals the one used to
    // sign, so the line feed at the end of the file does not become part of it.
    EXPECT_TRUE(ScoreService::write("ann", "500", fromFile.endpoint()));

    const std::string help = dir.path() / "help.txt";
    ASSERT_EQ(std::system((std::string(VELMOR_SCORED_PATH) + " --help > " + help).c_str()), 0);
    const std::string text = readFile(help);
    // Holds the help text to the options, endpoints and signal an operator depends on, so dropping
    // one from the text fails here.
    for (const char* option : {"--listen", "--db", "--key-file", "VELMOR_SUBMISSION_KEY", "--submit-burst",
                               "--submit-per-minute", "--max-connections-per-address", "--max-score",
                               "--admin-listen", "/healthz", "/metrics", "--migrate-from", "postgresql://",
                               "--help", "SIGTERM"})
        EXPECT_THAT(text, HasSubstr(option));
}


// Submissions a client at `from` keeps making, and the ones the service confirmed.
struct Burst {
    // The threads work on this object through its pointer, so it must stay in place and join()
    // must be called before it is destroyed.
    std::vector<std::thread> threads;
    std::atomic<bool> stop{false};
    // Raised only after the row has been added, so it never runs ahead of confirmedRows. Tests
    // poll it without taking the lock.
    std::atomic<int> confirmed{0};
    std::mutex mutex;
    // Guarded by the mutex while clients run. The tests read it without the lock, which is in
    // order only after join().
    std::vector<Row> confirmedRows;

    Burst(int port, int clients) {
        for (int c = 0; c < clients; ++c)
            threads.emplace_back([this, port, c] {
                const std::string from = "127.0.2." + std::to_string(c + 1);
                for (int i = 0; !stop; ++i) {
                    // Client and round together make the name, as in k3n17, so one burst never
                    // submits a name twice and each confirmed submission is also a row of its own.
                    const std::string name = "k" + std::to_string(c) + "n" + std::to_string(i);
                    const std::string score = std::to_string(100 + i);
                    const std::string reply = rawExchange(
                        port,
                        "GET " + submissionTarget(name, score, signatureFor(name, score, key)) +
                            " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
                        from.c_str());
                    // Anything but a confirmation is passed over and the client goes on. After a
                    // kill this means that it keeps trying in vain until join() sets the flag.
                    if (reply.find(acceptedWord) == std::string::npos) continue;
                    std::lock_guard<std::mutex> lock(mutex);
                    confirmedRows.push_back({name, score});
                    ++confirmed;
                }
            });
    }
    void join() {
        // The flag is read at the start of a round, so a request under way is completed and, if
        // confirmed, still recorded before its thread ends.
        stop = true;
        for (auto& t : threads) t.join();
    }
};

std::vector<Row> ScoredFixture::submissionsStored() {
    std::vector<Row> rows;
    if (store == Store::Postgres) {
        for (const std::string& row : sqlRows(db(), "SELECT name, score FROM submissions ORDER BY id")) {
            // Each row arrives as one string such as ann|500 and is split at the first bar.
            const std::size_t bar = row.find('|');
            rows.push_back({row.substr(0, bar), row.substr(bar + 1)});
        }
        return rows;
    }
    // Taken before the handle is declared, since the local named db hides the fixture's function
    // of that name from there on.
    const std::filesystem::path file = database();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT name, score FROM submissions", -1, &statement, nullptr) == SQLITE_OK)
            while (sqlite3_step(statement) == SQLITE_ROW)
                rows.push_back({reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                                std::to_string(sqlite3_column_int64(statement, 1))});
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}


TEST_P(ScoredStoresTest, KillDuringABurstOfSubmissionsLosesNoneThatWasConfirmed) {
    // The allowances are raised so far that they never interfere; the burst is to be limited only
    // by how fast the service can store.
    auto service = start({"--submit-burst", "100000", "--submit-per-minute", "100000"});
    Burst burst(service->port(), 24);
    // Killed once many batches have been confirmed, while the clients keep submitting.
    while (burst.confirmed < 300) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    service->kill();
    burst.join();
    const std::vector<Row> stored = submissionsStored();
    // Checked in one direction only. The database may hold more than was confirmed, because a
    // submission can be stored just before the kill and its reply never sent.
    for (const Row& row : burst.confirmedRows) EXPECT_THAT(stored, ::testing::Contains(row));
    // And the service starts on what the crash left, its table whole.
    auto again = start();
    // At least 300 different names were confirmed, so a table of exactly 100 rows is full and was
    // cut at its limit.
    EXPECT_EQ(table(*again).size(), 100u);
}

TEST_P(ScoredStoresTest, SubmissionsFailingTogetherAreEachRefusedAndNoneStored) {
    auto service = start();
    ASSERT_TRUE(ScoreService::write("ann", "500", service->endpoint()));
    // Every transaction fails at once: whole batches of submissions fail together.
    sql("ALTER TABLE best_scores RENAME TO best_scores_away");
    // Sized before the threads start and written at one index by each, so no lock is needed and no
    // reallocation can move a string being written.
    std::vector<std::string> replies(16);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < replies.size(); ++i)
        threads.emplace_back([&, i] {
            const std::string name = "p" + std::to_string(i);
            replies[i] = rawGet(service->port(), submissionTarget(name, "10", signatureFor(name, "10", key)));
        });
    for (auto& t : threads) t.join();
    for (const std::string& reply : replies) {
        EXPECT_EQ(statusOf(reply), 503) << reply;
        EXPECT_THAT(reply, Not(HasSubstr(acceptedWord)));
    }
    // Only ann was stored before the table was renamed. None of the 16 may remain as a submission
    // without its place in the best scores, so the two writes must succeed or fail together.
    EXPECT_THAT(submissionsStored(), ::testing::ElementsAre(Row{"ann", "500"}));
    // Once the table is back, the writer goes on.
    sql("ALTER TABLE best_scores_away RENAME TO best_scores");
    // p0 was among those refused. Its acceptance now shows that the failures left nothing behind,
    // neither in the database nor in the service's writer.
    EXPECT_TRUE(ScoreService::write("p0", "10", service->endpoint()));
    EXPECT_THAT(table(*service), ::testing::ElementsAre(Row{"ann", "500"}, Row{"p0", "10"}));
}

TEST_P(ScoredStoresTest, KeptTableFollowsEveryChangeOfTheDatabase) {
    auto service = start({"--submit-burst", "1000", "--submit-per-minute", "1000"});
    // Fills the table exactly: f0 with 1000 up to f99 with 1099. From here on a better new name
    // has to push out the last row.
    for (int i = 0; i < 100; ++i) {
        const std::string name = "f" + std::to_string(i);
        ASSERT_TRUE(ScoreService::write(name, std::to_string(1000 + i), service->endpoint()));
    }
    const auto rowsNow = [&] { return table(*service); };
    ASSERT_EQ(rowsNow().size(), 100u);
    // The cases build on one another, so their order matters. After top enters with 9000, f0 is
    // out and f1 with 1001 is last; when f1 rises to 9500, f2 with 1002 becomes last. The final
    // edit lifts f50 from inside the table, so the last row stays f2.
    const struct {
        const char* what;
        std::function<void()> change;
        Row first, last;
    } cases[] = {
        {"a score below the table", [&] { ScoreService::write("low", "5", service->endpoint()); },
         Row{"f99", "1099"}, Row{"f0", "1000"}},
        {"a name's lower score", [&] { ScoreService::write("f99", "1", service->endpoint()); },
         Row{"f99", "1099"}, Row{"f0", "1000"}},
        {"a new best, the last row drops out", [&] { ScoreService::write("top", "9000", service->endpoint()); },
         Row{"top", "9000"}, Row{"f1", "1001"}},
        {"a name's better score", [&] { ScoreService::write("f1", "9500", service->endpoint()); },
         Row{"f1", "9500"}, Row{"f2", "1002"}},
        // For PostgreSQL this stands for another instance's change, seen once the kept reply is
        // older than the store's freshness interval.
        {"an operator's edit in the database", [&] { sql("UPDATE best_scores SET score = 9999 WHERE name = 'f50'"); },
         Row{"f50", "9999"}, Row{"f2", "1002"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        // With PostgreSQL a change may be seen with some delay, so the test waits for the expected
        // first row, up to 20 s. With SQLite there is no such wait: the very next read has to be
        // right.
        if (store == Store::Postgres)
            for (const auto until = Clock::now() + std::chrono::seconds(20);
                 table(*service).front() != c.first && Clock::now() < until;)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Reads at once, so that several request threads' kept replies are looked at.
        std::vector<std::thread> readers;
        // Checks both ends of the table in each of eight simultaneous replies, so one stale copy
        // among several is enough to fail the case. A fatal failure in a reader ends just that
        // thread's lambda.
        for (int read = 0; read < 8; ++read)
            readers.emplace_back([&] {
                char reply[scoreReplySize];
                ASSERT_TRUE(ScoreService::read(reply, service->endpoint()));
                const auto rows = tableOf(reply);
                ASSERT_EQ(rows.size(), 100u);
                EXPECT_EQ(rows.front(), c.first);
                EXPECT_EQ(rows.back(), c.last);
            });
        for (auto& t : readers) t.join();
        // The public page must follow the change as well, not only the table the game reads.
        EXPECT_THAT(rawGet(service->port(), "/"), HasSubstr(c.first.name));
    }
}

TEST_P(ScoredStoresTest, HealthAndMetricsAreReadOnTheAdminPortWithoutTheCommandHeader) {
    // Three submissions from one address, whatever becomes of them.
    auto service = start({"--admin-listen", "127.0.0.1:0", "--submit-burst", "3", "--submit-per-minute", "1"});
    ASSERT_GT(service->adminPort(), 0);
    // Leaves out the admin header on purpose: reading the state of the service is to work without
    // it, while commands still require it.
    const std::string plain = "Host: 127.0.0.1\r\n";
    EXPECT_THAT(adminRequest(service->adminPort(), "GET", "/healthz", plain), HasSubstr("\r\n\r\nok\n"));
    ASSERT_TRUE(ScoreService::write("ann", "500", service->endpoint()));
    rawGet(service->port(), submissionTarget("bob", "500", signatureFor("bob", "501", key))); // bad signature
    rawGet(service->port(), submissionTarget("bob", "5", signatureFor("bob", "5", key)));
    rawGet(service->port(), submissionTarget("bob", "6", signatureFor("bob", "6", key))); // over the allowance
    table(*service);
    rawGet(service->port(), "/nothing");
    // An upload for a game never submitted.
    EXPECT_EQ(statusOf(rawExchange(service->port(),
                                   ScoreService::replayUploadHead("127.0.0.1", "nobody", "1", 4) + "abcd")),
              404);

    // The counts follow from the requests above: four submissions (two stored, one badly signed,
    // one over the allowance), one table read, one unknown path and one upload make 7. The call to
    // /healthz on the admin port is not among them.
    const std::vector<std::string> expected = {
             "# TYPE velmor_requests_total counter",
             "velmor_requests_total{route=\"submit\",status=\"200\"} 2",
             "velmor_requests_total{route=\"submit\",status=\"400\"} 1",
             "velmor_requests_total{route=\"submit\",status=\"429\"} 1",
             "velmor_requests_total{route=\"table\",status=\"200\"} 1",
             "velmor_requests_total{route=\"other\",status=\"404\"} 1",
             "velmor_requests_total{route=\"upload\",status=\"404\"} 1",
             "velmor_submissions_stored_total 2",
             "velmor_submissions_refused_total{reason=\"bad_signature\"} 1",
             "velmor_submissions_refused_total{reason=\"rate_limited\"} 1",
             "velmor_rate_limited_requests_total 1",
             "velmor_database_errors_total 0",
             "# TYPE velmor_request_duration_seconds histogram",
             "velmor_replay_checks_total{verdict=\"verified\"} 0",
             "velmor_request_duration_seconds_bucket{le=\"+Inf\"} 7",
             "velmor_request_duration_seconds_count 7",
    };
    const std::string metrics = metricsShowing(service->adminPort(), expected);
    ASSERT_EQ(statusOf(metrics), 200) << metrics;
    for (const std::string& line : expected) {
        SCOPED_TRACE(line);
        // The line feeds on both sides demand the complete line; without them an expected value of
        // 2 would also match 20.
        EXPECT_THAT(metrics, HasSubstr("\n" + line + "\n"));
    }
    // Still loopback Hosts only, and the commands still want their header.
    EXPECT_EQ(statusOf(adminRequest(service->adminPort(), "GET", "/metrics", "Host: evil.example\r\n")), 403);
    EXPECT_EQ(statusOf(adminRequest(service->adminPort(), "GET", "/healthz", "Host: evil.example\r\n")), 403);
    EXPECT_EQ(statusOf(adminRequest(service->adminPort(), "POST", "/remove?name=ann", plain)), 403);
    EXPECT_EQ(statusOf(adminRequest(service->adminPort(), "POST", "/metrics", plain)), 403);

    // A submission the database fails is counted.
    sql("ALTER TABLE best_scores RENAME TO best_scores_away");
    EXPECT_EQ(statusOf(rawExchange(service->port(),
                                   "GET " + submissionTarget("cyd", "7", signatureFor("cyd", "7", key)) +
                                       " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
                                   "127.0.0.2")),
              503);
    EXPECT_THAT(metricsShowing(service->adminPort(), {"velmor_database_errors_total 1"}),
                HasSubstr("\nvelmor_database_errors_total 1\n"));
    // A list the database cannot give says why, not an empty list.
    sql("ALTER TABLE replays RENAME TO replays_away");
    // Read after the replays table has been renamed away. An operator who was shown an empty list
    // would conclude that there are no replays, so the failure must show in the status and in the
    // body.
    const std::string replays = adminRequest(service->adminPort(), "GET", "/replays");
    EXPECT_EQ(statusOf(replays), 503) << replays;
    EXPECT_THAT(replays, HasSubstr("\r\n\r\nfailed: "));
}

// Two instances on one PostgreSQL database, as behind a load balancer.
class ScoredSharedTest : public ScoredFixture {
protected:
    void SetUp() override {
        store = Store::Postgres;
        if (PostgresServer::binaries().empty()) GTEST_SKIP() << "PostgreSQL is not installed (initdb, pg_ctl)";
        ASSERT_TRUE(postgres().started()) << postgres().log();
    }
    // Instances started in one test share the database, as db() returns the same name each time,
    // but each has a log named after it. The raised allowances are added to whatever options the
    // test passes.
    std::unique_ptr<ScoredProcess> instance(const std::string& name, std::vector<std::string> extra = {}) {
        for (const char* a : {"--submit-burst", "100000", "--submit-per-minute", "100000"}) extra.push_back(a);
        auto process = std::make_unique<ScoredProcess>(db(), dir.path() / (name + ".log"), key, std::move(extra));
        EXPECT_TRUE(process->started()) << readFile(dir.path() / (name + ".log"));
        return process;
    }
    // name -> best score, straight from the database.
    std::map<std::string, std::string> bestInDatabase() {
        // One entry for each name, so it can be compared directly with an expected map whatever
        // order the rows arrive in.
        std::map<std::string, std::string> best;
        for (const std::string& row : sqlRows(db(), "SELECT name, score FROM best_scores")) {
            const std::size_t bar = row.find('|');
            best[row.substr(0, bar)] = row.substr(bar + 1);
        }
        return best;
    }
};

TEST_F(ScoredSharedTest, HundredSubmittersOverTwoInstancesKeepEveryConfirmedScoreAndEachNamesBest) {
    auto a = instance("a", {"--admin-listen", "127.0.0.1:0"});
    auto b = instance("b");
    // Ten names, each submitted by ten clients at once with scores of their own: the best
    // must win whichever instance commits last.
    constexpr int submitters = 100;
    std::vector<std::string> replies(submitters);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < submitters; ++i)
        threads.emplace_back([&, i] {
            const std::string name = "n" + std::to_string(i % 10);
            // 37 and 100 have no common factor, so the hundred scores are all different. For n0
            // they come as 1000, 1070, 1040, 1010 and so on, with the best, 1090, from submitter
            // 70, so neither the first nor the last submission is the best.
            const std::string score = std::to_string(1000 + (i * 37) % 100);
            const std::string from = "127.0.3." + std::to_string(i + 1);
            ++ready;
            while (ready < submitters) std::this_thread::yield();
            replies[static_cast<std::size_t>(i)] = rawExchange(
                (i % 2 ? a : b)->port(),
                "GET " + submissionTarget(name, score, signatureFor(name, score, key)) +
                    " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
                from.c_str());
        });
    for (auto& t : threads) t.join();
    std::map<std::string, int> best;
    for (int i = 0; i < submitters; ++i) {
        EXPECT_THAT(replies[static_cast<std::size_t>(i)], HasSubstr(acceptedWord)) << i;
        // A new entry in the map starts at 0, below any score used here, so the maximum needs no
        // special first case.
        int& top = best["n" + std::to_string(i % 10)];
        top = std::max(top, 1000 + (i * 37) % 100);
    }
    EXPECT_EQ(submissionsStored().size(), static_cast<std::size_t>(submitters));
    std::map<std::string, std::string> expected;
    for (const auto& [name, score] : best) expected[name] = std::to_string(score);
    EXPECT_EQ(bestInDatabase(), expected);
    // Both instances serve that table (each its own kept reply, fresh within a second).
    for (ScoredProcess* service : {a.get(), b.get()}) {
        std::vector<Row> rows;
        // Each instance may go on serving its kept reply for a while, so the table is read again
        // until it has the expected number of rows. The wait is bounded, and the assertion after
        // it reports an instance that never catches up.
        for (const auto until = Clock::now() + std::chrono::seconds(20); Clock::now() < until;) {
            rows = table(*service);
            if (rows.size() == expected.size()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_EQ(rows.size(), expected.size());
        for (const Row& row : rows) EXPECT_EQ(expected[row.name], row.score) << row;
    }
    // An address blocked through one instance is refused by the other too, within a second.
    ASSERT_EQ(statusOf(adminRequest(a->adminPort(), "POST", "/block?address=127.0.3.200")), 200);
    int status = 0;
    // Until the block is known to the second instance, these submissions may still be accepted and
    // stored. That does no harm here because the tables were compared before this point.
    for (const auto until = Clock::now() + std::chrono::seconds(20); status != 403 && Clock::now() < until;) {
        status = statusOf(rawExchange(b->port(),
                                      "GET " + submissionTarget("zed", "1", signatureFor("zed", "1", key)) +
                                          " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
                                      "127.0.3.200"));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(status, 403);
}

TEST_F(ScoredSharedTest, InstanceKilledMidBurstLosesNoConfirmedSubmissionAndTheOtherGoesOn) {
    auto a = instance("a");
    auto b = instance("b");
    Burst onA(a->port(), 12);
    Burst onB(b->port(), 12);
    while (onA.confirmed < 200 || onB.confirmed < 200) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    a->kill();
    // Taken after the kill, so the next 200 confirmations were given while the other instance was
    // already gone.
    const int confirmedOnB = onB.confirmed;
    while (onB.confirmed < confirmedOnB + 200) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    onA.join();
    onB.join();
    const std::vector<Row> stored = submissionsStored();
    // Kept as a sorted set because each confirmed row is looked up in it, and a search through the
    // whole vector for each would be slow with this many rows.
    const std::set<std::pair<std::string, std::string>> storedSet = [&] {
        std::set<std::pair<std::string, std::string>> set;
        for (const Row& row : stored) set.insert({row.name, row.score});
        return set;
    }();
    for (const Burst* burst : {&onA, &onB})
        for (const Row& row : burst->confirmedRows) EXPECT_TRUE(storedSet.count({row.name, row.score})) << row;
    // A restarted instance serves the whole table.
    auto again = instance("again");
    EXPECT_EQ(table(*again).size(), 100u);
}

TEST_F(ScoredSharedTest, DatabaseStoppedAndStartedGives503ThenStoresAgainWithoutARestart) {
    auto service = instance("a", {"--admin-listen", "127.0.0.1:0"});
    ASSERT_GT(service->adminPort(), 0);
    // Asks without the admin header, as a load balancer's check would, and looks at nothing but
    // the status.
    const auto health = [&] { return statusOf(adminRequest(service->adminPort(), "GET", "/healthz", "Host: 127.0.0.1\r\n")); };
    std::atomic<int> refused{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::vector<Row> confirmed;
    std::vector<std::thread> clients;
    for (int c = 0; c < 8; ++c)
        clients.emplace_back([&, c] {
            const std::string from = "127.0.4." + std::to_string(c + 1);
            for (int i = 0; !stop; ++i) {
                const std::string name = "d" + std::to_string(c) + "n" + std::to_string(i);
                const std::string score = std::to_string(100 + i);
                const std::string reply = rawExchange(service->port(),
                                                      "GET " + submissionTarget(name, score, signatureFor(name, score, key)) +
                                                          " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
                                                      from.c_str());
                // While the database is down each refusal must be a proper 503. A connection cut
                // without an answer has no such status and fails the test.
                if (reply.find(acceptedWord) != std::string::npos) {
                    std::lock_guard<std::mutex> lock(mutex);
                    confirmed.push_back({name, score});
                } else {
                    EXPECT_EQ(statusOf(reply), 503) << reply;
                    ++refused;
                }
            }
        });
    // Takes the lock because the clients may be adding to the vector, and reading its size during
    // that would be a data race.
    const auto confirmedCount = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return confirmed.size();
    };
    // Asks the condition once more after the loop, so a result that came true at the very end
    // still counts. The 60 s bound the wait; normally the condition ends it much sooner.
    const auto waitFor = [](const std::function<bool()>& done) {
        for (const auto until = Clock::now() + std::chrono::seconds(60); !done() && Clock::now() < until;)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return done();
    };
    EXPECT_TRUE(waitFor([&] { return confirmedCount() >= 50; }));
    ASSERT_TRUE(postgres().stop()) << postgres().log();
    // Twenty refusals show that the clients really met the stopped database, so health is not
    // asked before the outage has been felt.
    EXPECT_TRUE(waitFor([&] { return refused >= 20; }));
    EXPECT_EQ(health(), 503);
    // Counted while the database is down. The 50 confirmations awaited next can therefore only
    // come from after the restart.
    const std::size_t beforeRestart = confirmedCount();
    ASSERT_TRUE(postgres().start()) << postgres().log();
    EXPECT_TRUE(waitFor([&] { return confirmedCount() >= beforeRestart + 50; }));
    stop = true;
    // The clients have to be finished before the confirmed rows are read below, since that is done
    // without the lock.
    for (auto& t : clients) t.join();
    EXPECT_EQ(health(), 200);
    const std::vector<Row> stored = submissionsStored();
    std::set<std::pair<std::string, std::string>> storedSet;
    for (const Row& row : stored) storedSet.insert({row.name, row.score});
    for (const Row& row : confirmed) EXPECT_TRUE(storedSet.count({row.name, row.score})) << row;
    EXPECT_THAT(readFile(dir.path() / "a.log"), HasSubstr("database: "));
}

TEST_F(ScoredSharedTest, DatabaseThatStopsAnsweringGives503AndNothingHalfStored) {
    auto service = instance("a");
    ASSERT_TRUE(ScoreService::write("ann", "500", service->endpoint()));
    // A session of the test's own holds the table: the service's statements wait on it, as on a
    // database that has stopped answering.
    std::unique_ptr<PGconn, void (*)(PGconn*)> holder(PQconnectdb(db().c_str()), PQfinish);
    ASSERT_EQ(PQstatus(holder.get()), CONNECTION_OK) << PQerrorMessage(holder.get());
    // ACCESS EXCLUSIVE conflicts with every other lock mode, so even a plain SELECT on the table
    // waits. The lock lasts until the transaction ends, which is why it is taken after a BEGIN.
    PQclear(PQexec(holder.get(), "BEGIN; LOCK TABLE best_scores IN ACCESS EXCLUSIVE MODE"));
    const std::string reply = rawGet(service->port(), submissionTarget("bob", "900", signatureFor("bob", "900", key)));
    EXPECT_EQ(statusOf(reply), 503) << reply;
    EXPECT_THAT(reply, Not(HasSubstr(acceptedWord)));
    // The 503 has to come from the service's own time limit, as the lock is still held when the
    // reply arrives.
    EXPECT_THAT(readFile(dir.path() / "a.log"), HasSubstr("the database did not answer within"));
    PQclear(PQexec(holder.get(), "ROLLBACK"));
    // The unanswered transaction was never committed; the next submission goes through.
    EXPECT_TRUE(ScoreService::write("cyd", "300", service->endpoint()));
    EXPECT_THAT(table(*service), ::testing::ElementsAre(Row{"ann", "500"}, Row{"cyd", "300"}));
    // Read from the submissions themselves, not the table: a bob stored there without a best score
    // would be the half-done work this test is about.
    for (const Row& row : submissionsStored()) EXPECT_NE(row.name, "bob");
}

TEST_F(ScoredSharedTest, SchemaIsVersionedAndTheLogNamesTheDatabaseWithoutItsPassword) {
    // A password in the URI (trust authentication ignores it) must not reach the log.
    const std::string withPassword = db() + "&password=Hush5ecretWord";
    {
        // Started with the longer URI, while the checks below use the plain one. Both name the
        // same database, so the rows written here are found there.
        ScoredProcess service(withPassword, log(), key);
        ASSERT_TRUE(service.started()) << readFile(log());
        ASSERT_TRUE(ScoreService::write("ann", "500", service.endpoint()));
        EXPECT_EQ(service.stop(), 0);
    }
    // The log has to say which database is in use, and so something derived from the URI is
    // written to it. The next check makes sure that the password is left out.
    EXPECT_THAT(readFile(log()), HasSubstr("database PostgreSQL "));
    EXPECT_THAT(readFile(log()), Not(HasSubstr("Hush5ecretWord")));
    EXPECT_THAT(sqlRows(db(), "SELECT version FROM schema_version"),
                ::testing::ElementsAre(std::to_string(scored::schemaVersion())));
    EXPECT_THAT(submissionsStored(), ::testing::ElementsAre(Row{"ann", "500"}));
    // A database from a newer service is left alone.
    sql("UPDATE schema_version SET version = 99");
    // Uses a version number far above the current one. The service must exit with 1 and not try to
    // work with tables it does not know.
    ScoredProcess refused(db(), log(), key);
    EXPECT_FALSE(refused.started());
    EXPECT_EQ(refused.waitExit(10000), 1);
    EXPECT_THAT(readFile(log()), HasSubstr("newer"));
}

TEST_F(ScoredSharedTest, SqliteTableIsCopiedIntoPostgresOnceHoweverOftenTheCopyRuns) {
    const std::filesystem::path sqliteFile = dir.path() / "old.sqlite3";
    {
        ScoredProcess old(sqliteFile, dir.path() / "old.log", key, {"--admin-listen", "127.0.0.1:0"});
        ASSERT_TRUE(old.started()) << readFile(dir.path() / "old.log");
        // bob's two equal scores in the same second are two submissions, both copied.
        for (const auto& [name, score] : {std::pair{"ann", "500"}, {"bob", "300"}, {"bob", "300"}, {"ann", "200"},
                                          std::pair{"cyd", "500"}})
            ASSERT_TRUE(ScoreService::write(name, score, old.endpoint()));
        ASSERT_EQ(statusOf(adminRequest(old.adminPort(), "POST", "/block?address=127.0.0.9")), 200);
        // The old service is stopped before the copy, so its file is complete and no longer
        // changing when it is read.
        EXPECT_EQ(old.stop(), 0);
    }
    // Something stored in PostgreSQL already stays, and ranks by its score.
    {
        // ann's 400 is lower than the 500 she has in the old file and dee is not in that file at
        // all. The copy therefore has to merge by best score, neither replacing the table nor
        // skipping names already present.
        auto service = instance("pg");
        ASSERT_TRUE(ScoreService::write("ann", "400", service->endpoint()));
        ASSERT_TRUE(ScoreService::write("dee", "900", service->endpoint()));
    }
    // The URI is quoted because it can contain an ampersand, which the shell would take as the end
    // of the command. Standard error joins the same file, so messages of either kind can be
    // checked.
    const auto migrate = [&](const std::string& output) {
        const std::string command = std::string(VELMOR_SCORED_PATH) + " --migrate-from sqlite:" + sqliteFile.string() +
                                    " --db '" + db() + "' > " + output + " 2>&1";
        return std::system(command.c_str());
    };
    const std::string first = (dir.path() / "first.txt").string(), second = (dir.path() / "second.txt").string();
    ASSERT_EQ(migrate(first), 0) << readFile(first);
    EXPECT_THAT(readFile(first), HasSubstr("5 submissions read, 5 of them added, 1 blocked addresses"));
    ASSERT_EQ(migrate(second), 0) << readFile(second);
    // The second run reads the same five and adds none, although bob's two equal submissions were
    // both copied by the first. Repeating the copy neither doubles them nor merges them.
    EXPECT_THAT(readFile(second), HasSubstr("5 submissions read, 0 of them added, 1 blocked addresses"));
    // Five from the old file and the two stored in PostgreSQL beforehand make seven, after both
    // runs.
    EXPECT_EQ(submissionsStored().size(), 7u);

    auto service = instance("after", {"--admin-listen", "127.0.0.1:0"});
    // Ties go to the earlier submission: cyd's 500 came after ann's in the file.
    EXPECT_THAT(table(*service), ::testing::ElementsAre(Row{"dee", "900"}, Row{"ann", "500"}, Row{"cyd", "500"},
                                                        Row{"bob", "300"}));
    EXPECT_THAT(adminRequest(service->adminPort(), "GET", "/blocked"), HasSubstr("\r\n\r\n127.0.0.9\n"));

    // Nothing to copy from, or into something that is not PostgreSQL: a clear refusal.
    const std::string missing = (dir.path() / "missing.txt").string();
    // The missing file must be reported and not silently created as an empty database, which would
    // make the copy look like a success with nothing to do.
    EXPECT_NE(std::system((std::string(VELMOR_SCORED_PATH) + " --migrate-from sqlite:" + (dir.path() / "none").string() +
                           " --db '" + db() + "' > " + missing + " 2>&1")
                              .c_str()),
              0);
    EXPECT_THAT(readFile(missing), HasSubstr("no SQLite file"));
    EXPECT_NE(std::system((std::string(VELMOR_SCORED_PATH) + " --migrate-from sqlite:" + sqliteFile.string() +
                           " --db other.sqlite3 > " + missing + " 2>&1")
                              .c_str()),
              0);
    // The message is to show the form of address that --db needs for a copy, since the plain file
    // name given here would be accepted in ordinary use.
    EXPECT_THAT(readFile(missing), HasSubstr("postgresql://"));
}

} // namespace
} // namespace vc
