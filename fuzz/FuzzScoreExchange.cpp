// The score client's side of an exchange with a hostile service: whatever bytes come back, in
// whatever pieces, the table read keeps them NUL-terminated inside its buffer, and a submission
// counts as stored only when the reply says so.
//
// Input: byte 0 picks how the reply is cut into segments (1..256 bytes each), byte 1 whether this
// is a table read or a submission; the rest is what the service sends before it closes.
#include "FuzzSupport.h"

#include "persist/ScoreProtocol.h"
#include "persist/ScoreService.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

namespace {

int listener(int& port) {
    static int fd = -1;
    static int boundPort = 0;
    if (fd < 0) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        VCFUZZ_CHECK(fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
        VCFUZZ_CHECK(::listen(fd, 8) == 0);
        socklen_t length = sizeof address;
        VCFUZZ_CHECK(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0);
        boundPort = ntohs(address.sin_port);
    }
    port = boundPort;
    return fd;
}

// Takes the request, answers with the reply cut into segments, and closes.
void serveOnce(int listenFd, std::string_view reply, std::size_t segment) {
    const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    std::string request;
    char buffer[1024];
    while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    for (std::size_t at = 0; at < reply.size();) {
        const std::size_t n = segment < reply.size() - at ? segment : reply.size() - at;
        // The client may hang up once it has what it needs.
        const ssize_t sent = ::send(fd, reply.data() + at, n, MSG_NOSIGNAL);
        if (sent <= 0) break;
        at += static_cast<std::size_t>(sent);
    }
    ::close(fd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t segment = std::size_t{data[0]} + 1;
    const bool submission = data[1] & 1;
    const std::string_view reply(reinterpret_cast<const char*>(data + 2), size - 2);

    int port = 0;
    const int listenFd = listener(port);
    vc::ScoreServiceEndpoint endpoint;
    endpoint.host = "127.0.0.1";
    endpoint.port = port;
    endpoint.connectTimeoutMs = 2000;
    endpoint.totalTimeoutMs = 4000;

    std::thread service(serveOnce, listenFd, reply, segment);
    if (submission) {
        const bool stored = vc::ScoreService::write("pilot", "1234", endpoint);
        if (reply.find(vc::scoreAcceptedWord) == std::string_view::npos) VCFUZZ_CHECK(!stored);
    } else {
        static char buffer[vc::scoreReplySize];
        std::memset(buffer, 'X', sizeof buffer);
        const bool reached = vc::ScoreService::read(buffer, endpoint);
        const std::size_t length = strnlen(buffer, sizeof buffer);
        VCFUZZ_CHECK(length < sizeof buffer);
        // What arrived is the start of what was sent (up to its first NUL).
        VCFUZZ_CHECK(std::string_view(buffer, length) == reply.substr(0, length));
        if (reply.empty()) VCFUZZ_CHECK(!reached);
    }
    service.join();
    return 0;
}
