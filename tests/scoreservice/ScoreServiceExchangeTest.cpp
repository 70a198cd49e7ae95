// The client on the wire, against bare sockets that misbehave in the ways networks do.
#include "ScoreServiceSettings.h"
#include "math/MathLib.h"
#include "persist/Rc4Digits.h"
#include "persist/ScoreService.h"
#include "ScoreServiceTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <regex>

namespace vc {
namespace {

using namespace vc::testing;
using Clock = std::chrono::steady_clock;

// The steady clock does not jump when the system time is set, so the time limits in these tests
// hold.
double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Content-Length counts only the body, which lets the client finish without waiting for the
// connection to close.
std::string okReply(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The reply buffer with guard bytes behind it, to see any write past its end.
struct GuardedReply {
    // Both members are char arrays, so there is no gap between them: the first byte written past
    // reply lands in guard[0].
    char reply[scoreReplySize];
    char guard[64];
};

TEST(Exchange, TableRequestGoesOutByteForByte) {
    FakeService service([](int fd) { sendAll(fd, okReply("@ann@500@")); });
    char reply[scoreReplySize];
    EXPECT_TRUE(ScoreService::read(reply, service.endpoint()));
    // The service has to be finished before the request it recorded is compared.
    service.join();
    EXPECT_EQ(service.request(), "GET " + scriptPath + "?modo=lectura HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    // The buffer receives the reply as sent, with status line and headers, not just the body.
    EXPECT_STREQ(reply, okReply("@ann@500@").c_str());
}

TEST(Exchange, SubmissionRequestCarriesNameScoreAndSignature) {
    FakeService service([](int fd) { sendAll(fd, okReply(std::string(scoreAcceptedReply))); });
    EXPECT_TRUE(ScoreService::write("pilot", "1500", service.endpoint()));
    service.join();
    const std::regex line(
        "GET " + scriptPath + "\\?modo=escritura&user=pilot&punt=1500&val=([0-9]{60,62}) HTTP/1\\.1\r\n"
        "Host: 127\\.0\\.0\\.1\r\n\r\n");
    std::smatch match;
    const std::string request = service.request();
    ASSERT_TRUE(std::regex_match(request, match, line)) << request;
    // The signed text is name and score run together, "pilot1500". The digits after its encryption
    // are random padding, so only the beginning can be compared.
    EXPECT_EQ(match[1].str().rfind(rc4Digits("pilot1500", VELMOR_SUBMISSION_KEY), 0), 0u);
}

// The upload after a submission: one POST whose body is the replay byte for byte, counted as
// taken only when the service says it queued it.
TEST(Exchange, ReplayUploadIsOnePostWithTheReplayAsItsBody) {
    // The zero byte, 0xff, the line break and the '@' would each show if the body were handled as
    // text, for instance cut at the zero. The ten bytes match the Content-Length of 10 below.
    const std::vector<std::uint8_t> replay = {'V', 'C', 'R', 'P', 0, 1, 0xff, '\r', '\n', '@'};
    const std::string expected = "POST " + std::string(replayUploadPath) +
                                 "?user=pilot&punt=1500 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                 "Content-Type: application/octet-stream\r\nContent-Length: 10\r\n\r\n" +
                                 std::string(replay.begin(), replay.end());
    const struct {
        const char* what;
        std::string reply;
        bool queued;
    } cases[] = {
        {"queued", okReply(std::string(replayQueuedReply) + "\n"), true},
        {"refused", "HTTP/1.1 404 Not Found\r\nContent-Length: 8\r\n\r\nrefused\n", false},
        {"accepted as a score, not as a replay", okReply(std::string(scoreAcceptedReply)), false},
        {"no reply", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Collects what arrives after the part that request() already holds; the two are joined
        // for the comparison at the end.
        std::string rest;
        FakeService service([&](int fd) {
            // The body may still be on its way after the headers the service has read; the
            // client sends it at once, so a pause means it is all in.
            while (rest.size() < expected.size()) {
                pollfd p{fd, POLLIN, 0};
                // The headers are already in request(), so rest normally stays shorter than
                // expected and this pause of 300 ms is what ends the loop. The size condition
                // above only stops a client that sends too much.
                if (::poll(&p, 1, 300) <= 0) break;
                char chunk[256];
                const ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
                if (n <= 0) break;
                rest.append(chunk, static_cast<std::size_t>(n));
            }
            sendAll(fd, c.reply);
        });
        EXPECT_EQ(ScoreService::uploadReplay("pilot", "1500", replay, service.endpoint()), c.queued);
        service.join();
        EXPECT_EQ(service.request() + rest, expected);
    }
}

TEST(Exchange, HandEditedNameIsPercentEncodedButSignedAsItIs) {
    FakeService service([](int fd) { sendAll(fd, okReply("no")); });
    EXPECT_FALSE(ScoreService::write("Bad Name&x", "7", service.endpoint()));
    service.join();
    const std::string request = service.request();
    // The signature is made from the raw text "Bad Name&x" followed by "7", while the user
    // parameter carries 'B', the space, 'N' and '&' as %42, %20, %4E and %26. Signing the encoded
    // form would give other digits.
    EXPECT_NE(request.find("user=%42ad%20%4Eame%26x&punt=7&val=" + rc4Digits("Bad Name&x7", VELMOR_SUBMISSION_KEY)),
              std::string::npos)
        << request;
}

// The replies are written out as the old service sends them.
TEST(Exchange, AcceptanceWordAnywhereInTheReplyCounts) {
    // The word alone decides, not the status code or the body: the second reply has the body "ok"
    // and is accepted because of a header.
    const struct {
        const char* reply;
        bool accepted;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", false},
        {"HTTP/1.1 200 OK\r\nX-Result: correctamente\r\nContent-Length: 2\r\n\r\nok", true},
        {"HTTP/1.1 400 Bad Request\r\nContent-Length: 9\r\n\r\nrefused\r\n", false},
        {"HTTP/1.1 200 OK\r\n\r\nPuntuacion guardada correctamente", true}, // ends by closing
    };
    for (const auto& c : cases) {
        FakeService service([&](int fd) { sendAll(fd, c.reply); });
        EXPECT_EQ(ScoreService::write("ann", "500", service.endpoint()), c.accepted) << c.reply;
    }
}

TEST(Exchange, ReplySplitOverSegmentsIsReadWholeAndContentLengthEndsIt) {
    std::string body;
    // Each record has three separators, so 100 records split into 301 pieces, and (301 - 1) / 3 in
    // the last check gives 100.
    for (int i = 0; i < 100; ++i) body += "@pilot" + std::to_string(i) + "@" + std::to_string(100000 - i) + "@";
    const std::string whole = okReply(body);
    FakeService service([&](int fd) {
        int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // The reply is 1532 bytes long, so a part is 1532 / 4 + 1 = 384 bytes and four sends carry
        // it all. Without the + 1 a remainder could need a fifth. TCP_NODELAY and the pause keep
        // the parts from being merged.
        const std::size_t part = whole.size() / 4 + 1;
        for (std::size_t at = 0; at < whole.size(); at += part) {
            sendAll(fd, whole.substr(at, part));
            ::usleep(80000);
        }
        waitForPeerClose(fd, 4000); // keeps the connection open: only Content-Length can end the read
    });
    char reply[scoreReplySize];
    const auto start = Clock::now();
    ASSERT_TRUE(ScoreService::read(reply, service.endpoint()));
    // The four pauses take about 0.3 seconds and the peer holds the connection for up to 4, so a
    // client waiting for the close would miss this limit.
    EXPECT_LT(secondsSince(start), 2.0);
    EXPECT_EQ(std::string(reply), whole);
    EXPECT_EQ((ScoreService::explode('@', reply).size() - 1) / 3, 100u);
}

TEST(Exchange, ReplyOfTenThousandBytesOrMoreStaysInsideTheBuffer) {
    // The first size just fits together with the terminating zero; from the second on, the end of
    // the reply is cut off.
    for (std::size_t size : {scoreReplySize - 1, scoreReplySize, scoreReplySize + 1, 3 * scoreReplySize}) {
        // No Content-Length here, so the reply ends when the service closes the connection.
        const std::string header = "HTTP/1.1 200 OK\r\n\r\n";
        std::string bytes = header;
        while (bytes.size() < size) bytes += "@a@1";
        bytes.resize(size);
        FakeService service([&](int fd) { sendAll(fd, bytes); });
        GuardedReply buffer;
        // Filling the reply part too means that its terminating zero can only come from read
        // itself.
        std::memset(&buffer, 'G', sizeof buffer);
        ASSERT_TRUE(ScoreService::read(buffer.reply, service.endpoint())) << size;
        service.join();
        // The last byte of the buffer is kept for the terminating zero, so a reply of exactly
        // scoreReplySize bytes loses one.
        const std::size_t kept = std::min(size, scoreReplySize - 1);
        EXPECT_EQ(std::strlen(buffer.reply), kept) << size;
        EXPECT_EQ(std::string(buffer.reply), bytes.substr(0, kept));
        EXPECT_EQ(std::string(buffer.guard, sizeof buffer.guard), std::string(sizeof buffer.guard, 'G')) << size;
    }
}

TEST(Exchange, BigSubmissionReplyWithTheWordNearTheEndOfTheBuffer) {
    // With 9000 bytes in front the word still falls inside the buffer. In the next test 12000
    // bytes push it out, and the same word no longer counts.
    std::string body(9000, 'x');
    body += acceptedWord;
    FakeService service([&](int fd) { sendAll(fd, okReply(body)); });
    EXPECT_TRUE(ScoreService::write("ann", "1", service.endpoint()));
}

TEST(Exchange, HostileSubmissionRepliesAreReadWithinTheTimeAndOnlyTheWordCounts) {
    using Parts = std::vector<std::string>;
    // The text with NUL bytes is built with an explicit length, since a plain literal would end at
    // the first of them; the search for the word must not stop there either. The Content-Length of
    // twenty nines does not fit into 64 bits. The accepted replies have no Content-Length and the
    // connection stays open, so acceptance does not depend on seeing the end of the reply.
    const struct {
        const char* what;
        Parts parts; // sent with a pause between them, the connection then held open
        bool accepted;
    } cases[] = {
        {"word split across segments", {"HTTP/1.1 200 OK\r\n\r\nPuntuacion guardada correc", "tamente\n"}, true},
        {"NUL bytes before the word", {std::string("HTTP/1.1 200 OK\r\n\r\n\0\0x\0", 24) + acceptedWord}, true},
        {"chunked, never finished", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n"}, false},
        {"word in a body longer than the buffer",
         {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n" + std::string(12000, 'x') + acceptedWord},
         false},
        {"one byte at a time", Parts(40, "x"), false},
    };
    for (const auto& c : cases) {
        FakeService service([&](int fd) {
            int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            for (const std::string& part : c.parts) {
                sendAll(fd, part);
                ::usleep(50000);
            }
            waitForPeerClose(fd, 4000);
        });
        // The fake service runs in this process, so its listening socket is part of this count,
        // and it must be joined before the second count so that its side of the connection is gone
        // too.
        const int before = openFileCount();
        const auto start = Clock::now();
        EXPECT_EQ(ScoreService::write("ann", "500", service.endpoint(3000, 2500)), c.accepted) << c.what;
        // The 2500 ms cover the whole exchange and do not start again with each byte. Forty single
        // bytes at 50 ms take about 2 seconds; a limit restarted at the last one would end near
        // 4.5 and fail here.
        EXPECT_LT(secondsSince(start), 3.5) << c.what;
        service.join();
        EXPECT_EQ(openFileCount(), before) << c.what;
    }
}

// Each failure: read and write return false, in bounded time, and leave no descriptor open.
struct FailureCase {
    const char* what;
    // Runs on the accepted connection. The silent case waits up to 8 seconds, far beyond the
    // client's 1500 ms, so only the client's own limit can end it.
    FakeService::Behaviour behaviour;
};

TEST(Exchange, SilentResetAndEmptyServicesGiveFalseWithoutLeakingSockets) {
    const FailureCase cases[] = {
        {"silent", [](int fd) { waitForPeerClose(fd, 8000); }},
        {"reset after the request", [](int fd) { resetConnection(fd); }},
        {"closed without a reply", [](int) {}},
    };
    for (const auto& c : cases) {
        for (bool reading : {true, false}) {
            FakeService service(c.behaviour);
            const int before = openFileCount();
            char reply[scoreReplySize];
            // A failed read must still empty the buffer, otherwise a caller would take the old
            // text for a fresh reply.
            std::strcpy(reply, "stale");
            const auto start = Clock::now();
            const bool result = reading ? ScoreService::read(reply, service.endpoint(3000, 1500))
                                        : ScoreService::write("ann", "500", service.endpoint(3000, 1500));
            const double took = secondsSince(start);
            service.join();
            EXPECT_FALSE(result) << c.what << (reading ? " read" : " write");
            EXPECT_LT(took, 3.0) << c.what;
            if (reading) {
                EXPECT_STREQ(reply, "") << c.what;
            }
            EXPECT_EQ(openFileCount(), before) << c.what;
        }
    }
}

TEST(Exchange, SilentServiceTimesOutAfterFiveSecondsByDefault) {
    FakeService service([](int fd) { waitForPeerClose(fd, 10000); });
    // The timeouts are left at their defaults; the service stays silent for up to 10 seconds, so
    // the end has to come from the client.
    ScoreServiceEndpoint endpoint;
    endpoint.host = "127.0.0.1";
    endpoint.port = service.port();
    char reply[scoreReplySize];
    const auto start = Clock::now();
    EXPECT_FALSE(ScoreService::read(reply, endpoint));
    const double took = secondsSince(start);
    // The lower limit catches a client that gives up too early, the upper one a client whose limit
    // does not work.
    EXPECT_GT(took, 4.5);
    EXPECT_LT(took, 6.5);
}

TEST(Exchange, NoServiceGivesFalseAtOnceWithoutLeakingSockets) {
    // A port held bound but not listening: connections to it are refused, and no one else takes it.
    const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The port was left at 0 in bind, so the kernel picked a free one; getsockname reads it back
    // in network byte order.
    socklen_t length = sizeof address;
    ::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length);
    ScoreServiceEndpoint endpoint;
    endpoint.host = "127.0.0.1";
    endpoint.port = ntohs(address.sin_port);
    // The holding socket is already open and stays open, so it is in both counts.
    const int before = openFileCount();
    char reply[scoreReplySize];
    const auto start = Clock::now();
    EXPECT_FALSE(ScoreService::read(reply, endpoint));
    EXPECT_FALSE(ScoreService::write("ann", "500", endpoint));
    // Two refused connections have to fail at once, not after the connect timeout.
    EXPECT_LT(secondsSince(start), 1.0);
    EXPECT_EQ(openFileCount(), before);

    // The .invalid domain is reserved and never resolves, so this fails at the name lookup, before
    // there is an address to connect to. No time is checked, as that depends on the resolver.
    endpoint.host = "no-such-host.invalid";
    EXPECT_FALSE(ScoreService::read(reply, endpoint));
    EXPECT_EQ(openFileCount(), before);
    ::close(holder);
}

TEST(Exchange, ConnectionThatNeverCompletesTimesOut) {
    // A listener that never accepts, its queue filled: further handshakes go unanswered.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::vector<int> fillers;
    // The sockets are non-blocking, so connect returns at once even when its handshake stays
    // unanswered. The pause after the loop gives the handshakes that fit time to fill the queue.
    for (int i = 0; i < 8; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // Kept open until the end of the test, so that they are part of both descriptor counts.
        fillers.push_back(fd);
    }
    ::usleep(100000);

    ScoreServiceEndpoint endpoint;
    endpoint.host = "127.0.0.1";
    endpoint.port = ntohs(address.sin_port);
    // Only the connect limit is shortened. The total limit keeps its default of 5000 ms, so
    // finishing in under 2 seconds shows that the connect limit ended the attempt.
    endpoint.connectTimeoutMs = 700;
    const int before = openFileCount();
    char reply[scoreReplySize];
    const auto start = Clock::now();
    EXPECT_FALSE(ScoreService::read(reply, endpoint));
    const double took = secondsSince(start);
    // An earlier end would mean that the connection was refused or accepted, and the timeout would
    // not have been tested.
    EXPECT_GT(took, 0.5);
    EXPECT_LT(took, 2.0);
    EXPECT_EQ(openFileCount(), before);

    for (int fd : fillers) ::close(fd);
    ::close(listener);
}

} // namespace
} // namespace vc
