// The real velmor-scored against clients that attack its HTTP side: requests framed two ways,
// bodies declared larger than any bound, slow uploads from several addresses, and drips on the
// operator's port. Other addresses (loopback aliases) must stay served throughout.
#include "ScoreServiceSettings.h"
#include "ScoreServiceTestSupport.h"

#include <sqlite3.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace vc {
namespace {

using namespace vc::testing;
using ::testing::HasSubstr;
using ::testing::Not;
using Clock = std::chrono::steady_clock;

const std::string key = VELMOR_SUBMISSION_KEY;

double secondsSince(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

std::string tableRequest() { return "GET " + scriptPath + "?modo=lectura HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"; }

std::string submissionRequest(const std::string& name, const std::string& score) {
    return "GET " + submissionTarget(name, score, signatureFor(name, score, key)) +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

// What a well-behaved client found while an attack went on: it asked every pause for the whole
// time, and counts the answers that were right and the slowest wait.
struct Probing {
    int asked = 0, answeredRight = 0;
    double slowest = 0;
};
template <typename Ask>
Probing probeFor(std::chrono::seconds duration, std::chrono::milliseconds pause, Ask askIsRight) {
    Probing probing;
    for (const auto until = Clock::now() + duration; Clock::now() < until; ++probing.asked) {
        const auto begin = Clock::now();
        probing.answeredRight += askIsRight(probing.asked);
        probing.slowest = std::max(probing.slowest, secondsSince(begin));
        std::this_thread::sleep_for(pause);
    }
    return probing;
}

class HostileClients : public ::testing::Test {
protected:
    void SetUp() override {
        service = std::make_unique<ScoredProcess>(dir.path() / "scores.sqlite3", dir.path() / "scored.log", key,
                                                  std::vector<std::string>{"--admin-listen", "127.0.0.1:0"});
        ASSERT_TRUE(service->started()) << readFile(dir.path() / "scored.log");
    }
    std::string log() const { return readFile(dir.path() / "scored.log"); }

    TempDir dir;
    std::unique_ptr<ScoredProcess> service;
};

TEST_F(HostileClients, RequestsFramedTwoWaysAreRefusedAndTheRequestInsideIsNeverServed) {
    // A signed submission hidden where a second reader of the framing would find it.
    const std::string inner = submissionRequest("smuggler", "777");
    const std::string length = std::to_string(inner.size());
    const std::string chunked = "0\r\n\r\n" + inner;
    const std::string upload = std::string(replayUploadPath) + "?user=ann&punt=500";
    const struct {
        const char* what;
        std::string request;
    } cases[] = {
        {"a GET whose body is another request",
         "GET " + scriptPath + "?modo=lectura HTTP/1.1\r\nHost: x\r\nContent-Length: " + length + "\r\n\r\n" + inner},
        {"Content-Length beside Transfer-Encoding",
         "POST " + upload + " HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked},
        {"two Content-Length headers",
         "POST " + upload + " HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nContent-Length: " + length + "\r\n\r\n" + inner},
        {"a coding before chunked",
         "POST " + upload + " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip, chunked\r\n\r\n" + chunked},
        {"white space before the colon",
         "POST " + upload + " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding : chunked\r\n\r\n" + chunked},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string reply = rawExchange(service->port(), c.request);
        EXPECT_EQ(statusOf(reply), 400) << reply;
        // One answer, then the connection closed: nothing after the head is read as a request.
        EXPECT_EQ(reply.find("HTTP/1.1 ", 1), std::string::npos) << reply;
        EXPECT_THAT(reply, HasSubstr("Connection: close"));
        EXPECT_THAT(reply, Not(HasSubstr(acceptedWord)));
    }
    EXPECT_THAT(rawExchange(service->port(), tableRequest()), Not(HasSubstr("smuggler")));
    EXPECT_THAT(log(), Not(HasSubstr("smuggler")));
}

TEST_F(HostileClients, BodyDeclaredBeyondItsBoundIsRefusedAtOnce) {
    const struct {
        const char* what;
        std::string head;
    } cases[] = {
        {"an upload of 10 GB", "POST " + std::string(replayUploadPath) +
                                   "?user=ann&punt=500 HTTP/1.1\r\nHost: x\r\nContent-Length: 10000000000\r\n\r\n"},
        {"an upload of a length past any number",
         "POST " + std::string(replayUploadPath) + "?user=ann&punt=500 HTTP/1.1\r\nHost: x\r\nContent-Length: " +
             std::string(40, '9') + "\r\n\r\n"},
        {"another request's body of 64 KiB",
         "POST " + scriptPath + "?modo=lectura HTTP/1.1\r\nHost: x\r\nContent-Length: 65536\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto begin = Clock::now();
        // The head alone: the answer must not wait for a byte of the body.
        const std::string reply = rawExchange(service->port(), c.head);
        EXPECT_LT(secondsSince(begin), 2.0);
        EXPECT_GE(statusOf(reply), 400) << reply;
        EXPECT_THAT(reply, HasSubstr("Connection: close"));
    }
    const std::string upload = rawExchange(service->port(), cases[0].head);
    EXPECT_EQ(statusOf(upload), 413) << upload;
}

TEST_F(HostileClients, SlowUploadsFromAFewAddressesLeaveReadsAndSubmissionsOfOthersAnswered) {
    constexpr int addresses = 4, perAddress = 64;
    ASSERT_TRUE(raiseOpenFileLimit(addresses * perAddress + 256));
    std::vector<int> slow;
    for (int a = 0; a < addresses; ++a) {
        const std::string from = "127.0.0." + std::to_string(10 + a);
        for (int i = 0; i < perAddress; ++i) {
            const int fd = connectFrom(from.c_str(), service->port());
            ASSERT_GE(fd, 0);
            sendAll(fd, "POST " + std::string(replayUploadPath) + "?user=ann&punt=500 HTTP/1.1\r\nHost: x\r\n"
                        "Content-Length: 100000\r\n\r\n");
            slow.push_back(fd);
        }
    }
    // One byte a second on each, for as long as the test runs.
    std::atomic<bool> dripping{true};
    std::thread dripper([&] {
        while (dripping) {
            for (int fd : slow) ::send(fd, "r", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            for (int i = 0; i < 10 && dripping; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // Longer than a request's 5 s, so a worker held by a drip would have shown by then.
    const Probing probing = probeFor(std::chrono::seconds(8), std::chrono::milliseconds(200), [&](int asked) {
        const std::string request =
            asked % 2 ? submissionRequest("p" + std::to_string(asked), std::to_string(100 + asked)) : tableRequest();
        return statusOf(rawExchange(service->port(), request)) == 200;
    });
    dripping = false;
    dripper.join();
    for (int fd : slow) ::close(fd);
    EXPECT_EQ(probing.answeredRight, probing.asked);
    EXPECT_LT(probing.slowest, 1.0);
}

TEST_F(HostileClients, SubmissionsWaitingOnALockedDatabaseLeaveTableReadsAnswered) {
    // A service in use: its table has been read, and its readers are open.
    for (int i = 0; i < 20; ++i) ASSERT_EQ(statusOf(rawExchange(service->port(), tableRequest())), 200);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / "scores.sqlite3").c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000); // the service's start-up may still be writing
    ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // More submissions than the service has threads to wait with, each held by the lock until
    // its write gives up.
    constexpr int submissions = 100;
    std::atomic<int> submissionsAnswered{0};
    std::vector<std::thread> submitters;
    for (int i = 0; i < submissions; ++i)
        submitters.emplace_back([&, i] {
            const std::string from = "127.0.0." + std::to_string(20 + i % 2); // within each address's share
            rawExchange(service->port(), submissionRequest("w" + std::to_string(i), "100"), from.c_str());
            ++submissionsAnswered;
        });
    int reads = 0;
    for (const auto until = Clock::now() + std::chrono::seconds(1); Clock::now() < until; ++reads) {
        const std::string reply = rawExchange(service->port(), tableRequest());
        EXPECT_EQ(statusOf(reply), 200) << reply;
        EXPECT_EQ(submissionsAnswered, 0) << "a read waited for the submissions, " << reads << " answered before";
    }
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    for (std::thread& submitter : submitters) submitter.join();
}

TEST_F(HostileClients, AWriteWaitingOnALockedDatabaseHoldsUpNeitherTheHealthCheckNorAFirstTableRead) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / "scores.sqlite3").c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000); // the service's start-up may still be writing
    ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::atomic<bool> submissionAnswered{false};
    std::thread submitter([&] {
        rawExchange(service->port(), submissionRequest("waiter", "100"), "127.0.0.30");
        submissionAnswered = true;
    });
    // Asked until it says the write waits, which it must before the write gives up.
    std::string health;
    while (!submissionAnswered && health.find("database: busy") == std::string::npos)
        health = rawExchange(service->adminPort(), "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_FALSE(submissionAnswered) << "the health check waited for the write";
    EXPECT_EQ(statusOf(health), 503) << health;
    // No table reader has been opened yet: its opening needs nothing the write holds.
    const std::string table = rawExchange(service->port(), tableRequest(), "127.0.0.31");
    EXPECT_EQ(statusOf(table), 200) << table;
    EXPECT_FALSE(submissionAnswered) << "the table's first read waited for the write";
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    submitter.join();
}

TEST_F(HostileClients, DrippingConnectionsOnTheOperatorsPortLeaveTheHealthCheckAnswered) {
    std::vector<int> drips;
    for (int i = 0; i < 40; ++i) {
        const int fd = connectFrom("127.0.0.1", service->adminPort());
        ASSERT_GE(fd, 0);
        sendAll(fd, "GET /healthz HTTP/1.1\r\n");
        drips.push_back(fd);
    }
    std::atomic<bool> dripping{true};
    std::thread dripper([&] {
        while (dripping) {
            for (int fd : drips) ::send(fd, "X-Drip: 1\r\n", 11, MSG_NOSIGNAL | MSG_DONTWAIT);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    });
    const Probing probing = probeFor(std::chrono::seconds(7), std::chrono::milliseconds(250), [&](int) {
        const std::string reply =
            rawExchange(service->adminPort(), "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        return statusOf(reply) == 200 && reply.find("\r\n\r\nok\n") != std::string::npos;
    });
    dripping = false;
    dripper.join();
    for (int fd : drips) ::close(fd);
    EXPECT_EQ(probing.answeredRight, probing.asked);
    EXPECT_LT(probing.slowest, 1.0);
    // The drips themselves were cut at their deadline.
    EXPECT_THAT(fileShowing(dir.path() / "scored.log", "admin 127.0.0.1 dropped: request not complete within 5 s"),
                HasSubstr("admin 127.0.0.1 dropped: request not complete within 5 s"));
}

} // namespace
} // namespace vc
