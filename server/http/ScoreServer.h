#pragma once
#include "http/HttpServer.h"
#include "scores/RateLimiter.h"
#include "replays/ReplayVerifier.h"
#include "replays/ReplayWorker.h"
#include "store/ScoreStore.h"
#include "ops/ServiceMetrics.h"
#include "store/SubmissionBatcher.h"
#include "scores/SubmissionCheck.h"
#include "store/TableCache.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vc::scored {

struct ScoreServerSettings {
    std::string key;
    std::size_t connectionsPerAddress = defaultConnectionsPerAddress;
    std::size_t connections = 1024;
    std::int64_t plausibleScore = defaultPlausibleScore;
    ReplayVerifierLimits replayTool;
    std::size_t replayQueue = defaultReplayQueue; // replays waiting for their check; beyond that an upload is refused
    bool verifiedOnly = false;    // the game's table lists only verified rows
    // Uploads have an allowance of their own, as large as the submissions': one of each a game.
    double uploadBurst = 100;
    double uploadsPerMinute = 30;
};

// The HTTP side: the game's script path, its replay uploads, the public page, one log line per
// request.
class ScoreServer {
public:
    ScoreServer(ScoreStore& store, RateLimiter& limiter, ServiceMetrics& metrics, ScoreServerSettings settings);
    ~ScoreServer();

    // Binds the listening socket; port 0 takes a free one. Returns the port, or -1.
    int bind(const std::string& host, int port);
    // Serves until stop(); in-flight requests are finished before it returns.
    bool run();
    void stop();

private:
    ScoreStore& store_;
    RateLimiter& limiter_;
    ServiceMetrics& metrics_;
    std::string key_;
    std::int64_t plausibleScore_;
    std::size_t replayQueue_;
    RateLimiter uploadLimiter_;
    ReplayWorker replays_;
    // Before the server: its request threads use them until they have all finished.
    TableCache tables_;
    SubmissionBatcher batcher_;
    std::unique_ptr<HttpServer> http_;

    void answer(const HttpRequest& request, HttpResponse& response);
    void submit(const HttpRequest& request, HttpResponse& response);
    void upload(const HttpRequest& request, HttpResponse& response);
    // The table's replies, or nullptr with the refusal in response.
    std::shared_ptr<const TableCache::Replies> readTable(const HttpRequest& request, HttpResponse& response);
    void logDatabaseError(const HttpRequest& request, const std::string& error);
};

} // namespace vc::scored
