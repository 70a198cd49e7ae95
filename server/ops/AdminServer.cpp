/*
 * Answers the operator's commands and probes over HTTP on a loopback address. Requests enter
 * through answer(), which checks the admin header and the Host before anything else, then picks a
 * branch by method and path. The branches keep no state of their own: they call the store, and a
 * database failure in a command or listing is counted in the metrics, logged and answered with
 * 503. bind() comes before run(), which main keeps on its own thread, while stop() comes from the
 * signal-waiting thread.
 */
#include "ops/AdminServer.h"

#include "ops/ServiceLog.h"

#include <arpa/inet.h>

namespace vc::scored {
namespace {

bool isIPv4(const std::string& text) {
    in_addr address{};
    return ::inet_pton(AF_INET, text.c_str(), &address) == 1;
}

// The Host header as a browser sends it for a loopback address or localhost, with any port.
bool loopbackHost(const std::string& host) {
    // The name is what precedes the last colon, or the whole text without one: "localhost:9000"
    // gives "localhost". An empty name or "[::1]" fails both tests below, so those Hosts are
    // refused.
    const std::string name = host.substr(0, host.rfind(':') == std::string::npos ? host.size() : host.rfind(':'));
    return name == "localhost" || isLoopbackAddress(name);
}

// The bounds of the public port, but one command per connection, a small body, and no share per
// address: every client here is local, the health check among them.
HttpLimits adminLimits() {
    HttpLimits limits;
    limits.perAddress = limits.total = 256;
    limits.headBytes = 8 * 1024;
    limits.bodyBytes = 1024;
    limits.keepAliveRequests = 1;
    limits.logPrefix = "admin ";
    return limits;
}

} // namespace

bool isLoopbackAddress(const std::string& host) {
    in_addr address{};
    return ::inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

AdminServer::AdminServer(ScoreStore& store, ServiceMetrics& metrics)
    : store_(store), metrics_(metrics),
      http_(adminLimits(), [this](const HttpRequest& request, HttpResponse& response) { answer(request, response); }) {}

void AdminServer::answer(const HttpRequest& request, HttpResponse& response) {
    const bool get = request.method == "GET" || request.method == "HEAD";
    const bool post = request.method == "POST";
    // Path and method both count here: a POST to /metrics is not read-only, so it needs the header
    // and then ends at the 404.
    const bool readOnly = get && (request.path == "/healthz" || request.path == "/metrics");
    if ((!readOnly && request.header(requiredHeader) != "1") || !loopbackHost(request.header("Host"))) {
        response.set(403, std::string("refused: send the header ") + requiredHeader + ": 1 to a loopback Host\n");
        logLine("admin " + forLog(request.remoteAddress) + " refused " + forLog(request.method) + " " +
                forLog(request.path, 64) + ": no admin header or a foreign Host");
        return;
    }

    // Returns void, so a branch can report the failure and leave answer() in a single return
    // statement.
    const auto databaseFailed = [&](const std::string& error) {
        metrics_.databaseError();
        logLine("admin database: " + error);
        response.set(503, "failed: " + error + "\n");
    };

    if (post && request.path == "/remove") {
        const std::string name = request.param("name");
        if (name.empty() || name.size() > 64) {
            response.set(400, "refused: name= wants the name to remove\n");
            return;
        }
        int removed = 0;
        std::string error;
        // Only a false return is a failure; a count of 0 is still answered with 200 and logged.
        if (!store_.removeName(name, removed, error)) {
            return databaseFailed(error);
        }
        logLine("admin removed " + forLog(name, 64) + ": " + std::to_string(removed) + " rows");
        response.set(200, "removed " + name + ": " + std::to_string(removed) + " rows\n");
        return;
    }

    if (post && (request.path == "/block" || request.path == "/unblock")) {
        // One branch serves both commands; this flag tells the store which way to go and picks the
        // word for the log and the reply.
        const bool blocked = request.path == "/block";
        const std::string address = request.param("address");
        if (!isIPv4(address)) {
            response.set(400, "refused: address= wants an IPv4 address\n");
            return;
        }
        std::string error;
        if (!store_.block(address, blocked, error)) {
            return databaseFailed(error);
        }
        logLine(std::string("admin ") + (blocked ? "blocked " : "unblocked ") + address);
        response.set(200, (blocked ? "blocked " : "unblocked ") + address + "\n");
        return;
    }

    if (get && request.path == "/healthz") {
        std::string error;
        // A failed check is logged and answered here without databaseFailed, so this branch does
        // not raise the database error counter at each probe.
        if (store_.check(error)) {
            response.set(200, "ok\n");
            return;
        }
        logLine("admin healthz: database: " + error);
        response.set(503, "database: " + error + "\n");
        return;
    }

    if (get && request.path == "/metrics") {
        response.set(200, metrics_.text(), "text/plain; version=0.0.4; charset=utf-8");
        return;
    }

    if (get && request.path == "/blocked") {
        std::vector<std::string> addresses;
        std::string error, text;
        if (!store_.blockedAddresses(addresses, error)) return databaseFailed(error);
        for (const std::string& address : addresses) text += address + "\n";
        response.set(200, text);
        return;
    }

    if (get && request.path == "/replays") {
        std::vector<ReplayRecord> replays;
        std::string error, text;
        if (!store_.recentReplays(recentReplays, replays, error)) return databaseFailed(error);
        for (const ReplayRecord& replay : replays)
            text += std::to_string(replay.id) + "\t" + replay.name + "\t" + std::to_string(replay.score) + "\t" +
                    replay.status + "\t" + std::to_string(replay.size) + "\t" + replay.build + "\t" +
                    replay.reason + "\n";
        response.set(200, text);
        return;
    }
    // Reached by unknown paths and by known ones with the wrong method, such as GET /remove with
    // the admin header.
    response.status = 404;
}

AdminServer::~AdminServer() = default;

int AdminServer::bind(const std::string& host, int port) {
    if (!isLoopbackAddress(host)) return -1;
    return http_.bind(host, port);
}

bool AdminServer::run() { return http_.run(); }

void AdminServer::stop() { http_.stop(); }

} // namespace vc::scored
