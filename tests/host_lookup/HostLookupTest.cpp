// Runs inside in_resolver_namespace.sh: the C library's resolver asks only 127.0.0.1:53, where this
// test keeps a socket that reads every query and answers none.
#include "persist/ScoreService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The namespace's loopback starts down.
bool bringLoopbackUp() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool ok = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    ok = ok && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    ::close(fd);
    return ok;
}

class SilentNameServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bringLoopbackUp()) << "not in the test's own network namespace";
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(53);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    }
    void TearDown() override {
        if (fd >= 0) ::close(fd);
    }
    // Whether a query has come in (and is taken, unanswered).
    bool queried() {
        bool any = false;
        char packet[512];
        pollfd p{fd, POLLIN, 0};
        while (::poll(&p, 1, 0) > 0 && ::recv(fd, packet, sizeof packet, 0) > 0) any = true;
        return any;
    }
    int fd = -1;
};

// Far over the 5 s budget so a loaded machine cannot miss it, far under the resolver's 30 s.
constexpr double patienceSeconds = 15;

TEST_F(SilentNameServer, TableFetchAndSubmissionEndWithinTheirBudget) {
    vc::ScoreServiceEndpoint endpoint;
    endpoint.host = "scores.velmor-corvane.example";
    endpoint.port = 80;
    const struct {
        const char* exchange;
        bool (*run)(const vc::ScoreServiceEndpoint&);
    } cases[] = {
        {"table fetch",
         [](const vc::ScoreServiceEndpoint& e) {
             static char reply[vc::scoreReplySize];
             return vc::ScoreService::read(reply, e);
         }},
        {"submission", [](const vc::ScoreServiceEndpoint& e) { return vc::ScoreService::write("ace", "1000", e); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exchange);
        const auto start = Clock::now();
        EXPECT_FALSE(c.run(endpoint));
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        EXPECT_LT(seconds, patienceSeconds);
        EXPECT_TRUE(queried()) << "the resolver never asked the silent name server";
    }
}

} // namespace
