#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vc::scored {

// A household or a LAN party behind one address, with room; behind a reverse proxy every client
// is the proxy's address, and this must be raised.
constexpr std::size_t defaultConnectionsPerAddress = 64;
// Of the service's 64 workers, what one address may hold at once; behind a proxy, the same.
constexpr std::size_t serviceWorkers = 64;
constexpr std::size_t defaultWorkersPerAddress = serviceWorkers / 4;

// The connections the service holds open, in the order they were accepted, and which of them a
// worker serves next. A connection is idle until its first bytes arrive, then waits for a worker,
// then is served until it is closed or, kept alive, is idle again until its next request.
//
// One address may hold `perAddress` open; a newcomer beyond that, or beyond `total` in all,
// pushes out the oldest idle connection (or, failing that, the oldest one still waiting for a
// worker). Idle connections cost a hostile client nothing to hold, so it is they, not the
// newcomer (perhaps a player behind the same address), that go. Workers take waiting
// connections oldest first, but at most `servedPerAddress` of one address at a time, so a
// client dripping its requests cannot hold every worker. Not thread-safe: the owner locks.
class ConnectionTable {
public:
    using Clock = std::chrono::steady_clock;
    enum class State { Idle, Waiting, Served };

    struct Connection {
        int fd = -1;
        // Unlike fd numbers, which the system hands out again, not reused for four billion
        // connections: 32 bits, to travel beside the fd in one epoll event.
        std::uint32_t id = 0;
        std::string address;
        // The rest of both ends, asked for once at the accept and handed to each request.
        int port = 0;
        std::string localAddress;
        int localPort = 0;
        Clock::time_point acceptedAt;
        State state = State::Idle;
        std::size_t answered = 0; // requests answered on it, kept alive
    };

    struct Admission {
        bool admitted = false;
        std::uint32_t id = 0;              // the newcomer's, once admitted
        std::vector<Connection> pushedOut; // removed from the table; the caller closes them
        std::size_t nowWaiting = 0;        // idle ones found with their bytes in
    };

    ConnectionTable(std::size_t perAddress, std::size_t total, std::size_t servedPerAddress);

    // hasArrived tells whether an idle connection's first bytes are in after all; such a
    // connection waits for a worker instead of being pushed out.
    Admission admit(int fd, const std::string& address, Clock::time_point acceptedAt,
                    const std::function<bool(int fd)>& hasArrived);
    // The same for a newcomer described in full (fd, both ends, acceptedAt); its id is the table's.
    Admission admit(Connection newcomer, const std::function<bool(int fd)>& hasArrived);
    // The idle connection with this fd and id now waits for a worker; false when it is gone.
    bool arrived(int fd, std::uint32_t id);
    // The oldest waiting connection whose address has room among the workers, now served.
    std::optional<Connection> nextToServe();
    void remove(int fd);
    // The served connection with this fd, kept alive after `answered` requests in all, is idle
    // again from `now`: its next request has its time from then, and it counts as the newest for
    // being pushed out. Returns its new id.
    std::uint32_t keep(int fd, Clock::time_point now, std::size_t answered);
    // When the oldest idle or waiting connection was accepted (or kept), if there is one.
    std::optional<Clock::time_point> oldestUnserved() const;
    // Idle and waiting connections accepted at or before `cutoff`, removed from the table.
    std::vector<Connection> takeUnservedAcceptedBefore(Clock::time_point cutoff, bool alsoWaiting);

    std::vector<Connection> idle() const;
    std::size_t size() const { return byFd_.size(); }
    std::size_t openFrom(const std::string& address) const;

private:
    using Order = std::list<Connection>;
    struct PerAddress {
        std::size_t open = 0;
        std::size_t served = 0;
    };
    // The oldest connection to push out, of `address` or, when it is null, of anyone.
    Order::iterator victim(const std::string* address, const std::function<bool(int fd)>& hasArrived,
                           std::size_t& nowWaiting);
    Connection take(Order::iterator at);

    std::size_t perAddress_;
    std::size_t total_;
    std::size_t servedPerAddress_;
    std::uint32_t nextId_ = 1;
    std::size_t waiting_ = 0; // connections in State::Waiting
    Order order_; // oldest first
    std::unordered_map<int, Order::iterator> byFd_;
    std::unordered_map<std::string, PerAddress> addresses_;
};

} // namespace vc::scored
