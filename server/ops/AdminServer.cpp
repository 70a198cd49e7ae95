#include "ops/AdminServer.h"

#include "ops/ServiceLog.h"

#include <arpa/inet.h>
#include <httplib.h>

namespace vc::scored {
namespace {

bool isIPv4(const std::string& text) {
    in_addr address{};
    return ::inet_pton(AF_INET, text.c_str(), &address) == 1;
}

void reply(httplib::Response& response, int status, const std::string& text) {
    response.status = status;
    response.set_content(text, "text/plain; charset=utf-8");
}

// The Host header as a browser sends it for a loopback address or localhost, with any port.
bool loopbackHost(const std::string& host) {
    const std::string name = host.substr(0, host.rfind(':') == std::string::npos ? host.size() : host.rfind(':'));
    return name == "localhost" || isLoopbackAddress(name);
}

} // namespace

bool isLoopbackAddress(const std::string& host) {
    in_addr address{};
    return ::inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

AdminServer::AdminServer(ScoreStore& store, ServiceMetrics& metrics)
    : store_(store), metrics_(metrics), http_(std::make_unique<httplib::Server>()) {
    httplib::Server& http = *http_;
    http.set_keep_alive_max_count(1); // one command per connection, answered and closed
    http.set_read_timeout(5, 0);
    http.set_write_timeout(5, 0);
    http.set_payload_max_length(1024);
    http.set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
        const bool readOnly = request.method == "GET" && (request.path == "/healthz" || request.path == "/metrics");
        if ((!readOnly && request.get_header_value(requiredHeader) != "1") ||
            !loopbackHost(request.get_header_value("Host"))) {
            reply(response, 403, std::string("refused: send the header ") + requiredHeader + ": 1 to a loopback Host\n");
            logLine("admin " + forLog(request.remote_addr) + " refused " + forLog(request.method) + " " +
                    forLog(request.path, 64) + ": no admin header or a foreign Host");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    http.Post("/remove", [this](const httplib::Request& request, httplib::Response& response) {
        const std::string name = request.get_param_value("name");
        if (name.empty() || name.size() > 64) {
            reply(response, 400, "refused: name= wants the name to remove\n");
            return;
        }
        int removed = 0;
        std::string error;
        if (!store_.removeName(name, removed, error)) {
            metrics_.databaseError();
            logLine("admin database: " + error);
            reply(response, 503, "failed: " + error + "\n");
            return;
        }
        logLine("admin removed " + forLog(name, 64) + ": " + std::to_string(removed) + " rows");
        reply(response, 200, "removed " + name + ": " + std::to_string(removed) + " rows\n");
    });

    const auto blocking = [this](bool blocked) {
        return [this, blocked](const httplib::Request& request, httplib::Response& response) {
            const std::string address = request.get_param_value("address");
            if (!isIPv4(address)) {
                reply(response, 400, "refused: address= wants an IPv4 address\n");
                return;
            }
            std::string error;
            if (!store_.block(address, blocked, error)) {
                metrics_.databaseError();
            logLine("admin database: " + error);
                reply(response, 503, "failed: " + error + "\n");
                return;
            }
            logLine(std::string("admin ") + (blocked ? "blocked " : "unblocked ") + address);
            reply(response, 200, (blocked ? "blocked " : "unblocked ") + address + "\n");
        };
    };
    http.Post("/block", blocking(true));
    http.Post("/unblock", blocking(false));

    http.Get("/healthz", [this](const httplib::Request&, httplib::Response& response) {
        std::string error;
        if (store_.check(error)) {
            reply(response, 200, "ok\n");
            return;
        }
        logLine("admin healthz: database: " + error);
        reply(response, 503, "database: " + error + "\n");
    });

    http.Get("/metrics", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(metrics_.text(), "text/plain; version=0.0.4; charset=utf-8");
    });

    http.Get("/blocked", [this](const httplib::Request&, httplib::Response& response) {
        std::string text;
        for (const std::string& address : store_.blockedAddresses()) text += address + "\n";
        reply(response, 200, text);
    });

    http.Get("/replays", [this](const httplib::Request&, httplib::Response& response) {
        std::string text;
        for (const ReplayRecord& replay : store_.recentReplays(recentReplays))
            text += std::to_string(replay.id) + "\t" + replay.name + "\t" + std::to_string(replay.score) + "\t" +
                    replay.status + "\t" + std::to_string(replay.size) + "\t" + replay.build + "\t" +
                    replay.reason + "\n";
        reply(response, 200, text);
    });
}

AdminServer::~AdminServer() = default;

int AdminServer::bind(const std::string& host, int port) {
    if (!isLoopbackAddress(host)) return -1;
    return port == 0 ? http_->bind_to_any_port(host) : (http_->bind_to_port(host, port) ? port : -1);
}

bool AdminServer::run() { return http_->listen_after_bind(); }

void AdminServer::stop() { http_->stop(); }

} // namespace vc::scored
