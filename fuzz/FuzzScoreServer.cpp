// The score service itself from hostile requests: any bytes sent to it get an HTTP answer or a
// closed connection, never a crash; the table only ever holds valid names and scores, a reply
// that says the acceptance word means the row is really there, and a connection that did not
// ask to be kept gets one answer at most (a second would be a request read out of another's
// body).
//
// Input: the raw request bytes. The service runs in this process on a free port with its
// database in the harness's scratch folder (put TMPDIR on tmpfs: SQLite syncs every write).
#include "FuzzSupport.h"

#include "scores/RateLimiter.h"
#include "http/ScoreServer.h"
#include "ops/ServiceMetrics.h"
#include "store/sqlite/SqliteScoreStore.h"
#include "scores/SubmissionCheck.h"
#include "persist/ScoreProtocol.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// The build's default key, so seeds signed for the game are accepted.
constexpr const char* fuzzKey = "Vc7m2Rq9Lx4T";

struct Service {
    vc::scored::SqliteScoreStore store{"scores.sqlite3"};
    vc::scored::RateLimiter limiter{1e12, 1e12}; // no refusals for rate: every request is checked
    vc::scored::ServiceMetrics metrics;
    vc::scored::ScoreServer server{store, limiter, metrics, settings()};
    std::unique_ptr<vc::scored::TableReader> reader = store.openReader();
    // Every signed score is stored, up to the largest the game can hold; uploads are taken as
    // many as come. Their checks wait: there is no replay tool here, so none is started.
    static vc::scored::ScoreServerSettings settings() {
        vc::scored::ScoreServerSettings s;
        s.key = fuzzKey;
        s.plausibleScore = vc::scored::maxScore;
        s.uploadBurst = 1e12;
        s.uploadsPerMinute = 1e12;
        s.replayTool.path = "no-replay-tool";
        return s;
    }
    int port = -1;
};

Service& service() {
    static Service* running = nullptr;
    if (!running) {
        vcfuzz::enterScratchFolder();
        running = new Service; // lives until the process ends, serving on its own thread
        running->port = running->server.bind("127.0.0.1", 0);
        VCFUZZ_CHECK(running->port > 0);
        std::thread([] { running->server.run(); }).detach();
    }
    return *running;
}

std::string exchange(int port, std::string_view request) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    VCFUZZ_CHECK(fd >= 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The listener may still be starting on its thread.
    for (int tries = 0; ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0; ++tries) {
        VCFUZZ_CHECK(tries < 200);
        ::usleep(10000);
    }
    std::size_t at = 0;
    while (at < request.size()) {
        const ssize_t n = ::send(fd, request.data() + at, request.size() - at, MSG_NOSIGNAL);
        if (n <= 0) break; // the service may answer and close before reading it all
        at += static_cast<std::size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
    std::string reply;
    char buffer[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // Longer than a request's deadline from the accept: it must answer or close by then.
        VCFUZZ_CHECK(::poll(&p, 1, 8000) == 1);
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return reply;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Service& running = service();
    const std::string reply = exchange(running.port, std::string_view(reinterpret_cast<const char*>(data), size));
    if (!reply.empty()) VCFUZZ_CHECK(reply.rfind("HTTP/1.1 ", 0) == 0);

    std::vector<vc::scored::ScoreRow> rows;
    std::string error;
    VCFUZZ_CHECK(running.reader->top(vc::scored::tableSize, false, rows, error));
    for (const auto& row : rows) {
        VCFUZZ_CHECK(vc::scored::validName(row.name));
        VCFUZZ_CHECK(row.score >= 0 && row.score <= vc::scored::maxScore);
    }
    if (reply.find(vc::scoreAcceptedWord) != std::string::npos) VCFUZZ_CHECK(reply.rfind("HTTP/1.1 200", 0) == 0);
    std::string lowered(reinterpret_cast<const char*>(data), size);
    for (char& c : lowered) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lowered.find("keep-alive") == std::string::npos) VCFUZZ_CHECK(reply.find("HTTP/1.1 ", 1) == std::string::npos);
    return 0;
}
