// Load generator for the score service: N clients, each on its own loopback source address, one
// request per connection as the game makes them. Prints requests per second and latency p50/p99.
//
//   score_load PORT reads|submits CLIENTS SECONDS [KEY]
//
// Submissions are signed with KEY; each carries a fresh name and score, so every one is a new row.
// With STORED_LOG set, every confirmed submission's name and score is appended to that file, to
// be checked against the database after a crash.
#include "persist/Rc4Digits.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int connectFrom(const std::string& from, int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // Many short connections from few addresses: let the ports come back at once.
    const linger noLinger{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The whole reply: up to the close, or to the end its Content-Length gives (a keep-alive server).
std::string exchange(const std::string& from, int port, const std::string& request) {
    const int fd = connectFrom(from, port);
    if (fd < 0) return {};
    std::string reply;
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buffer[16384];
        std::size_t want = std::string::npos;
        for (;;) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            reply.append(buffer, static_cast<std::size_t>(n));
            if (want == std::string::npos) {
                const std::size_t end = reply.find("\r\n\r\n");
                if (end != std::string::npos) {
                    const char* length = strcasestr(reply.c_str(), "\r\nContent-Length:");
                    if (length && length < reply.c_str() + end)
                        want = end + 4 + std::strtoul(length + 17, nullptr, 10);
                }
            }
            if (reply.size() >= want) break;
        }
    }
    ::close(fd);
    return reply;
}

std::string base36(unsigned long value, std::size_t width) {
    std::string digits;
    do {
        digits.insert(digits.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[value % 36]);
        value /= 36;
    } while (value > 0);
    while (digits.size() < width) digits.insert(digits.begin(), '0');
    return digits;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s PORT reads|submits CLIENTS SECONDS [KEY]\n", argv[0]);
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const bool submits = std::strcmp(argv[2], "submits") == 0;
    const int clients = std::atoi(argv[3]);
    const double seconds = std::atof(argv[4]);
    const std::string key = argc > 5 ? argv[5] : "";
    const char* storedLogPath = std::getenv("STORED_LOG");
    std::FILE* storedLog = storedLogPath ? std::fopen(storedLogPath, "a") : nullptr;
    std::mutex storedMutex;
    const std::string path = "/files/corvane_online_score.php";
    // Names stay unique across runs against one database, within the game's 12 characters.
    const std::string run = base36(static_cast<unsigned long>(std::chrono::system_clock::now().time_since_epoch().count() / 1000000) % (36UL * 36 * 36 * 36), 4);

    std::atomic<bool> go{false}, stop{false};
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
    std::vector<long> failures(static_cast<std::size_t>(clients), 0);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            const std::string from = "127.0." + std::to_string(1 + c / 250) + "." + std::to_string(1 + c % 250);
            while (!go) std::this_thread::yield();
            for (long i = 0; !stop; ++i) {
                std::string request, name, score;
                if (submits) {
                    name = run + base36(static_cast<unsigned long>(c), 2) + base36(static_cast<unsigned long>(i), 1);
                    score = std::to_string(1000 + (c * 7919 + i * 104729) % 900000);
                    std::string val = vc::rc4Digits(name + score, key);
                    while (val.size() < 60) val += '7';
                    request = "GET " + path + "?modo=escritura&user=" + name + "&punt=" + score + "&val=" + val +
                              " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
                } else {
                    request = "GET " + path + "?modo=lectura HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
                }
                const auto start = Clock::now();
                const std::string reply = exchange(from, port, request);
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                const bool ok = reply.rfind("HTTP/1.1 200", 0) == 0 &&
                                (!submits || reply.find("correctamente") != std::string::npos);
                if (!ok) {
                    ++failures[static_cast<std::size_t>(c)];
                    continue;
                }
                if (stop) break; // finished after the window: not counted
                latencies[static_cast<std::size_t>(c)].push_back(ms);
                if (submits && storedLog) {
                    std::lock_guard<std::mutex> lock(storedMutex);
                    std::fprintf(storedLog, "%s %s\n", name.c_str(), score.c_str());
                    std::fflush(storedLog);
                }
            }
        });
    }
    go = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto& t : threads) t.join();
    if (storedLog) std::fclose(storedLog);

    std::vector<double> all;
    long failed = 0;
    for (int c = 0; c < clients; ++c) {
        all.insert(all.end(), latencies[static_cast<std::size_t>(c)].begin(), latencies[static_cast<std::size_t>(c)].end());
        failed += failures[static_cast<std::size_t>(c)];
    }
    std::sort(all.begin(), all.end());
    const auto at = [&](double q) { return all.empty() ? 0.0 : all[static_cast<std::size_t>(q * (all.size() - 1))]; };
    std::printf("%s clients=%d per_s=%.0f p50_ms=%.2f p99_ms=%.2f failed=%ld\n", submits ? "submits" : "reads", clients,
                static_cast<double>(all.size()) / seconds, at(0.50), at(0.99), failed);
    return 0;
}
