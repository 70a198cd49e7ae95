#pragma once
#include "http/AdaptiveMutex.h"
#include "http/ConnectionTable.h"
#include "http/RunningWorkers.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vc::scored {

// httplib's server with a bound on what one connection, and one address, may cost.
//
// The library reads a request line or header line until its end with no size limit, takes any
// number of header lines, and restarts its read time-out at every byte: a client could fill
// memory, or hold a worker for as long as it keeps dripping. Here a request must arrive whole
// within `requestBytes` and within `requestTime` of the connection being accepted, or the
// connection is dropped.
//
// The library hands each accepted connection to a worker that then waits for its request, so
// a few hundred idle connections from one address would hold every worker and lock the game
// out. Here accepted connections wait in one epoll set until their first bytes arrive, and the
// one of `workers` that hears of them serves them; no thread hands them on. The ConnectionTable
// caps what one address may hold open, pushes out the oldest idle connections to make room, and
// shares the workers out among addresses.
//
// A connection is answered and closed ("Connection: close"), unless its request asked for
// "Connection: keep-alive" in a head that came in whole with its first read: then it is kept
// for up to the library's keep-alive count of requests, idle between them in the epoll set, and
// each further request must arrive whole within `requestTime` of the answer before it.
class BoundedHttpServer : public httplib::Server {
public:
    static constexpr std::size_t requestBytes = 32 * 1024; // the game sends about 200
    static constexpr std::chrono::seconds requestTime{5};   // the game sends it at once
    // How long a worker that has answered on a kept connection waits there for the next request
    // (see nextRequestSoon).
    static constexpr std::chrono::microseconds nextRequestWait{500};
    static constexpr std::size_t workers = serviceWorkers;
    static constexpr std::size_t defaultServedPerAddress = defaultWorkersPerAddress;
    static constexpr std::size_t defaultPerAddress = defaultConnectionsPerAddress;
    static constexpr std::size_t defaultTotal = 1024;

    // servedPerAddress: workers one address may hold at once, at most `workers`.
    explicit BoundedHttpServer(std::size_t perAddress = defaultPerAddress, std::size_t total = defaultTotal,
                               std::size_t servedPerAddress = defaultServedPerAddress);
    ~BoundedHttpServer() override;

    // Requests whose request line starts with requestLine ("POST /path") may bring up to bytes
    // in all, within time of the accept; every other request keeps the bounds above.
    struct LargeRequest {
        std::string requestLine;
        std::size_t bytes = requestBytes;
        std::chrono::seconds time = requestTime;
    };
    void allowLargeRequest(LargeRequest large) { large_ = std::move(large); }

    // Told of each connection dropped for a limit, with the client's address and the reason.
    using DroppedLogger = std::function<void(const std::string& address, const char* reason)>;
    void setDroppedLogger(DroppedLogger logger) { droppedLogger_ = std::move(logger); }
    // Told of each request answered, once its answer is sent; in place of the library's set_logger.
    void setLogger(httplib::Logger logger);

private:
    class AcceptingQueue;
    using Clock = ConnectionTable::Clock;

    bool process_and_close_socket(socket_t sock) override;
    void admit(int fd);
    void startServing();
    void stopServing();
    void reap();
    void work();
    // Serves the connection's requests until it is closed or idle again; true when kept, with
    // `answered` the requests answered on it in all.
    bool serve(const ConnectionTable::Connection& connection, std::size_t& answered);
    // A client that sends its next request as soon as it has its answer (a game sends its score,
    // then asks for the table) finds its worker still there. Handing the connection back to the
    // epoll set and hearing of it again costs each request two system calls and a wake-up on the
    // set, whose lock every idle worker contends for. True when a request (or the client's close)
    // came within nextRequestWait. The worker waits without a place (RunningWorkers) and serves
    // what came without one: queueing there for a place made each request slower, not faster.
    bool nextRequestSoon(int fd);
    void watch(int op, int fd, std::uint32_t id);
    void dropped(const std::string& address, const char* reason) const;

    DroppedLogger droppedLogger_;
    LargeRequest large_;

    AdaptiveMutex mutex_;
    std::condition_variable_any reaperChanged_; // a deadline nearer than the reaper's, or stopping
    bool reaperWaitsForever_ = false;
    ConnectionTable table_;
    bool stopping_ = false;
    int wakeFd_ = -1;  // readable once stopping; never read, so it wakes every worker
    int epollFd_ = -1; // idle connections, one-shot, and wakeFd_
    std::thread reaper_;
    std::vector<std::thread> workers_;
    RunningWorkers running_{RunningWorkers::placesForThisMachine()};
};

} // namespace vc::scored
