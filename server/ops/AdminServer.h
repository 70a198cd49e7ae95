#pragma once
#include "store/ScoreStore.h"
#include "ops/ServiceMetrics.h"
#include "http/HttpServer.h"

#include <memory>
#include <string>

namespace vc::scored {

// The operator's interface, on its own loopback address and never on the public one:
//   POST /remove?name=NAME       every submission of NAME and its row in the table
//   POST /block?address=IPV4     no more submissions from that address (kept across restarts)
//   POST /unblock?address=IPV4
//   GET  /blocked                the blocked addresses, one a line
//   GET  /replays                the latest uploaded replays, newest first, one a line: id, name,
//                                score, status, size, build and reason, tab-separated
//   GET  /healthz                200 "ok" when the database can be used now, 503 and why if not
//   GET  /metrics                the counters, in the Prometheus text format
// Each request must carry a loopback Host, and each command the header "X-Velmor-Admin: 1": a
// web page in a browser on the same machine can send neither, so it cannot drive these by a
// hidden form or by rebinding a name of its own to 127.0.0.1. The two read-only pages need no
// header, so that a health check or a scraper works as configured by default; the Host rule
// still keeps a rebound page from reading them.
class AdminServer {
public:
    static constexpr const char* requiredHeader = "X-Velmor-Admin";
    static constexpr int recentReplays = 200;

    AdminServer(ScoreStore& store, ServiceMetrics& metrics);
    ~AdminServer();

    // host must be a loopback address; port 0 takes a free one. Returns the port, or -1.
    int bind(const std::string& host, int port);
    bool run();
    void stop();

private:
    ScoreStore& store_;
    ServiceMetrics& metrics_;
    HttpServer http_;

    void answer(const HttpRequest& request, HttpResponse& response);
};

// True for an IPv4 address in 127.0.0.0/8.
bool isLoopbackAddress(const std::string& host);

} // namespace vc::scored
