// Load on a score service: CLIENTS threads, each with one kept-alive HTTP/1.1 connection, sending
// back to back for SECONDS. Each request asks for the connection to be kept ("Connection:
// keep-alive"): the score service keeps only those that ask, the bare server keeps any, and
// either closes it after its keep-alive count, when the client connects anew. "read" fetches the table as the game does; "submit" sends valid signed
// submissions (a fresh name and score each, signed with KEY as the game signs them).
// Usage: velmor-bench-score-load PORT read|submit CLIENTS SECONDS KEY [REPLY_FILE]
// REPLY_FILE, when given, gets the body of one answer first (the bare server repeats it).
// Prints per_s (answers with status 200 and the expected body), p50_ms, p99_ms and failed.
#include "persist/ScoreProtocol.h"
#include "persist/ScoreService.h"

#include "BenchReport.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string submissionPath(int client, long n, const std::string& key) {
    const std::string name = "b" + std::to_string(client) + "n" + std::to_string(n % 100000);
    const std::string score = std::to_string(1000 + (n * 7919 + client * 104729) % 900000);
    std::string signature;
    vc::ScoreService::rc4(name + score, key, signature);
    return std::string(vc::scoreScriptPath) + "?modo=escritura&user=" + name + "&punt=" + score +
           "&val=" + vc::ScoreService::percentEncode(signature);
}

double percentile(std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(p * static_cast<double>(sorted.size())))];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 6) return 2;
    const int port = std::atoi(argv[1]);
    const bool submit = std::string(argv[2]) == "submit";
    const int clients = std::atoi(argv[3]);
    const double seconds = std::atof(argv[4]);
    const std::string key = argv[5];
    const std::string readPath = std::string(vc::scoreScriptPath) + "?modo=lectura";
    const httplib::Headers keepAlive{{"Connection", "keep-alive"}};

    if (argc > 6) {
        httplib::Client probe("127.0.0.1", port);
        auto answer = probe.Get(readPath);
        if (!answer || answer->status != 200) return 1;
        std::ofstream(argv[6], std::ios::binary) << answer->body;
    }

    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
    std::atomic<long> failed{0};
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            httplib::Client http("127.0.0.1", port);
            http.set_keep_alive(true);
            http.set_read_timeout(30, 0);
            std::vector<double>& mine = latencies[static_cast<std::size_t>(c)];
            for (long n = 0; Clock::now() < end; ++n) {
                const std::string path = submit ? submissionPath(c, n, key) : readPath;
                const auto begin = Clock::now();
                auto answer = http.Get(path, keepAlive);
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
                const bool good = answer && answer->status == 200 &&
                                  (!submit || answer->body.find(vc::scoreAcceptedWord) != std::string::npos);
                if (good)
                    mine.push_back(ms);
                else
                    failed.fetch_add(1);
            }
        });
    }
    for (std::thread& t : threads) t.join();

    std::vector<double> all;
    for (const auto& mine : latencies) all.insert(all.end(), mine.begin(), mine.end());
    std::sort(all.begin(), all.end());
    std::printf("per_s=%.0f p50_ms=%.2f p99_ms=%.2f failed=%ld\n", static_cast<double>(all.size()) / seconds,
                percentile(all, 0.50), percentile(all, 0.99), failed.load());
    return 0;
}
