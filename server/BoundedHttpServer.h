#pragma once
#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace vc::scored {

// httplib's server with a bound on what one connection may cost. The library reads a request line
// or header line until its end with no size limit, takes any number of header lines, and restarts
// its read time-out at every byte: a client could fill memory, or hold a worker for as long as it
// keeps dripping. Here a request must arrive whole within `requestBytes` and `requestTime` of the
// connection being picked up, or the connection is dropped.
//
// The library's own pool has 8 workers and an endless queue: a few dozen idle connections would
// keep the game waiting past its time-out, and a flood would queue for minutes. Here `workers`
// serve, at most `waiting` more connections wait, and any beyond those are closed at once.
class BoundedHttpServer : public httplib::Server {
public:
    static constexpr std::size_t requestBytes = 32 * 1024; // the game sends about 200
    static constexpr std::chrono::seconds requestTime{5};   // the game sends it at once
    static constexpr std::size_t workers = 64;
    static constexpr std::size_t waiting = 256;

    BoundedHttpServer();

    // Told of each connection dropped for a limit, with the client's address and the reason.
    using DroppedLogger = std::function<void(const std::string& address, const char* reason)>;
    void setDroppedLogger(DroppedLogger logger) { droppedLogger_ = std::move(logger); }

private:
    bool process_and_close_socket(socket_t sock) override;
    void dropped(socket_t sock, const char* reason) const;

    DroppedLogger droppedLogger_;
};

} // namespace vc::scored
