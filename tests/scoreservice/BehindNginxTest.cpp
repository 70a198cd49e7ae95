// The shipped nginx site in front of the real velmor-scored: the game's exchanges pass through it
// unchanged, and a slow upload is nginx's to hold, never the service's.
#include "ScoreServiceSettings.h"
#include "ScoreServiceTestSupport.h"

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace vc {
namespace {

using namespace vc::testing;
using ::testing::HasSubstr;
using ::testing::Not;

const std::string key = VELMOR_SUBMISSION_KEY;
// A fixed path, since the test starts this program directly and does not search PATH.
const char* const nginxBinary = "/usr/sbin/nginx";

// A loopback port free just now: nginx cannot be told to take one of its own.
int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Zeroed, so the port is 0 and bind lets the kernel pick one; getsockname then reads back
    // which it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// Changes the first match only and returns the text as it was when there is none. The lines
// searched for in SetUp must therefore stay letter for letter as they are in the shipped site.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Starts the service and then nginx for each test, with all their files in one temporary folder.
// Requests go to nginx's port, and the service's log shows what got through.
class BehindNginx : public ::testing::Test {
protected:
    // The order matters: the service comes first because its port is written into the site, and
    // the configuration must be on disk before nginx starts.
    void SetUp() override {
        if (::access(nginxBinary, X_OK) != 0) GTEST_SKIP() << "nginx is not installed (nginx-light)";
        // As the site's own comment says to run the service behind it.
        service = std::make_unique<ScoredProcess>(
            dir.path() / "scores.sqlite3", dir.path() / "scored.log", key,
            std::vector<std::string>{"--max-connections-per-address", "1024", "--submit-burst", "1000000",
                                     "--submit-per-minute", "1000000"});
        // The log is added to the message because a service that fails to start explains itself
        // only there.
        ASSERT_TRUE(service->started()) << readFile(dir.path() / "scored.log");
        port = freePort();
        std::string site = readFile(std::filesystem::path(VELMOR_SOURCE_DIR) / "packaging/velmor-scored.nginx");
        site = replaced(site, "listen 80 default_server;", "listen 127.0.0.1:" + std::to_string(port) + " default_server;");
        site = replaced(site, "server 127.0.0.1:8765;", "server 127.0.0.1:" + std::to_string(service->port()) + ";");
        const std::string d = dir.path().string();
        // Each stream is a temporary that closes at the end of its statement, so both files are
        // complete before the fork.
        std::ofstream(dir.path() / "site") << site;
        std::ofstream(dir.path() / "nginx.conf")
            << "user root;\npid " << d << "/nginx.pid;\nerror_log " << d << "/error.log;\n"
            << "events { worker_connections 512; }\n"
            << "http { access_log off; client_body_temp_path " << d << "/body; proxy_temp_path " << d
            << "/proxy; include " << d << "/site; }\n";
        nginx = ::fork();
        // The child becomes nginx. "daemon off;" keeps it under this process id, so TearDown can
        // signal and wait for it. If the exec fails, _exit leaves at once without running the test
        // program's own cleanup in the copy.
        if (nginx == 0) {
            ::execl(nginxBinary, nginxBinary, "-p", d.c_str(), "-c", (d + "/nginx.conf").c_str(), "-g", "daemon off;",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Waits until nginx accepts a connection, up to 100 pauses of 50 ms, about 5 seconds.
        for (int tries = 0; tries < 100; ++tries) {
            const int fd = connectFrom("127.0.0.1", port);
            if (fd >= 0) {
                ::close(fd);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        FAIL() << "nginx did not start: " << readFile(dir.path() / "error.log");
    }
    void TearDown() override {
        // TearDown also runs after a skip or a failed start, when the id is still -1, and kill
        // with -1 would signal every process this user may signal. Waiting afterwards lets nginx
        // finish before its folder goes.
        if (nginx > 0) {
            ::kill(nginx, SIGTERM);
            ::waitpid(nginx, nullptr, 0);
        }
    }
    // The service's own endpoint with only the port exchanged, so the game's code goes through
    // nginx and is otherwise set up as for a direct exchange.
    ScoreServiceEndpoint endpoint() const {
        ScoreServiceEndpoint e = service->endpoint();
        e.port = port;
        return e;
    }

    // Declared before the service and so destroyed after it: the database and log stay in place
    // until the service object is gone.
    TempDir dir;
    std::unique_ptr<ScoredProcess> service;
    pid_t nginx = -1;
    int port = -1;
};

TEST_F(BehindNginx, TheGamesExchangesPassAndASlowUploadNeverReachesTheService) {
    ASSERT_TRUE(ScoreService::write("ann", "500", endpoint()));
    char reply[scoreReplySize];
    ASSERT_TRUE(ScoreService::read(reply, endpoint()));
    // The body has to follow the blank line directly, with nothing put in front of the first row.
    EXPECT_THAT(std::string(reply), HasSubstr("\r\n\r\n@ann@500@"));

    // Begun and left hanging: nginx waits for the body, the service hears of nothing.
    const int slow = connectFrom("127.0.0.1", port);
    ASSERT_GE(slow, 0);
    // Announces 1000 bytes and sends three, so the request stays unfinished for as long as the
    // connection is open.
    sendAll(slow, "POST " + std::string(replayUploadPath) + "?user=ann&punt=500 HTTP/1.1\r\nHost: x\r\n"
                  "Content-Length: 1000\r\n\r\nabc");
    // Gives a request that was passed on too early the time to show in the service's log.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Another player's score still goes through while the upload hangs.
    EXPECT_TRUE(ScoreService::write("bob", "300", endpoint()));
    ::close(slow);
    EXPECT_THAT(readFile(dir.path() / "scored.log"), Not(HasSubstr("corvane_replay")));
    // Nor does a body larger than the site lets through.
    const std::string big = rawExchange(port, "POST " + std::string(replayUploadPath) +
                                                  "?user=ann&punt=500 HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                                                  std::to_string(maxReplayUpload + 1) + "\r\n\r\n");
    // One byte over the limit is announced and no body is sent, so the refusal rests on the
    // Content-Length header alone.
    EXPECT_EQ(statusOf(big), 413) << big;
}

} // namespace
} // namespace vc
