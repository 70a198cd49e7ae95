#pragma once
#include "ConnectionTable.h"
#include "RateLimiter.h"
#include "ScoreStore.h"
#include "ServiceMetrics.h"
#include "SubmissionBatcher.h"
#include "SubmissionCheck.h"
#include "TableCache.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace vc::scored {

constexpr int tableSize = 100;

struct ScoreServerSettings {
    std::string key;
    std::size_t connectionsPerAddress = defaultConnectionsPerAddress;
    std::size_t connections = 1024;
    std::int64_t plausibleScore = defaultPlausibleScore;
};

// The HTTP side: the game's script path, the public page, one log line per request.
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
    // Before the server: its request threads use them until they have all finished.
    TableCache tables_;
    SubmissionBatcher batcher_;
    std::unique_ptr<httplib::Server> http_;
    int listenSocket_ = -1;
    static constexpr int listenBacklog = 1024; // the kernel caps it at somaxconn
};

} // namespace vc::scored
