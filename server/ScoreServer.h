#pragma once
#include "RateLimiter.h"
#include "ScoreStore.h"

#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace vc::scored {

constexpr int tableSize = 100;

// The HTTP side: the game's script path, the public page, one log line per request.
class ScoreServer {
public:
    ScoreServer(ScoreStore& store, RateLimiter& limiter, std::string key);
    ~ScoreServer();

    // Binds the listening socket; port 0 takes a free one. Returns the port, or -1.
    int bind(const std::string& host, int port);
    // Serves until stop(); in-flight requests are finished before it returns.
    bool run();
    void stop();

private:
    ScoreStore& store_;
    RateLimiter& limiter_;
    std::string key_;
    std::unique_ptr<httplib::Server> http_;
    int listenSocket_ = -1;
    static constexpr int listenBacklog = 128;
};

} // namespace vc::scored
