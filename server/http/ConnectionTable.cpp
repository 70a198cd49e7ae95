/*
 * Keeps connection records in one list ordered by acceptedAt, with a map from fd to list node and
 * open and served counts per address. A record enters through admit as Idle, becomes Waiting
 * through arrived or a victim scan, Served through nextToServe, and then leaves through remove or
 * goes back to Idle through keep. Each change of state must also adjust waiting_ and the address's
 * counts, since the limits and the early return in nextToServe rely on them.
 */
#include "http/ConnectionTable.h"

namespace vc::scored {

// Limits of 0 become 1: with 0 per address or in total admit would refuse everyone, and with 0
// served nextToServe would pick nobody.
ConnectionTable::ConnectionTable(std::size_t perAddress, std::size_t total, std::size_t servedPerAddress)
    : perAddress_(perAddress < 1 ? 1 : perAddress), total_(total < 1 ? 1 : total),
      servedPerAddress_(servedPerAddress < 1 ? 1 : servedPerAddress) {}

ConnectionTable::Order::iterator ConnectionTable::victim(const std::string* address,
                                                         const std::function<bool(int fd)>& hasArrived,
                                                         std::size_t& nowWaiting) {
    const auto mine = [address](const Connection& c) { return !address || c.address == *address; };
    for (auto it = order_.begin(); it != order_.end(); ++it) {
        if (it->state != State::Idle || !mine(*it)) continue;
        if (!hasArrived(it->fd)) return it;
        // The scan changes state as it goes: a later arrived() for this connection returns false,
        // so it is not counted in waiting_ twice.
        it->state = State::Waiting;
        ++waiting_;
        ++nowWaiting;
    }
    for (auto it = order_.begin(); it != order_.end(); ++it)
        if (it->state == State::Waiting && mine(*it)) return it;
    return order_.end();
}

// The one way out of the table, which is why the counts for all three states are settled here. The
// address is read from the moved-out record, as the node's own string has been moved from.
ConnectionTable::Connection ConnectionTable::take(Order::iterator at) {
    Connection connection = std::move(*at);
    if (connection.state == State::Waiting) --waiting_;
    byFd_.erase(connection.fd);
    const auto found = addresses_.find(connection.address);
    if (found != addresses_.end()) {
        if (connection.state == State::Served) --found->second.served;
        // Dropping the entry at zero keeps the map from growing with every address ever seen.
        if (--found->second.open == 0) addresses_.erase(found);
    }
    order_.erase(at);
    return connection;
}

ConnectionTable::Admission ConnectionTable::admit(int fd, const std::string& address, Clock::time_point acceptedAt,
                                                  const std::function<bool(int fd)>& hasArrived) {
    Connection newcomer;
    newcomer.fd = fd;
    newcomer.address = address;
    newcomer.acceptedAt = acceptedAt;
    return admit(std::move(newcomer), hasArrived);
}

ConnectionTable::Admission ConnectionTable::admit(Connection newcomer, const std::function<bool(int fd)>& hasArrived) {
    const std::string& address = newcomer.address;
    Admission admission;
    // Room is made only from connections no worker has taken; when every one that could go is
    // being served, the newcomer is the one turned away.
    if (openFrom(address) >= perAddress_) {
        const auto it = victim(&address, hasArrived, admission.nowWaiting);
        if (it == order_.end()) return admission;
        admission.pushedOut.push_back(take(it));
    }
    // Pushing one out above already leaves size() below total_, so a single admission pushes out
    // one connection at most.
    if (size() >= total_) {
        const auto it = victim(nullptr, hasArrived, admission.nowWaiting);
        if (it == order_.end()) return admission;
        admission.pushedOut.push_back(take(it));
    }
    newcomer.id = nextId_++;
    newcomer.state = State::Idle;
    newcomer.answered = 0;
    // Counted before the move below, because address refers into newcomer.
    ++addresses_[address].open;
    const int fd = newcomer.fd;
    order_.push_back(std::move(newcomer));
    // The fd must not still be listed, or the older node would lose its map entry; so remove a
    // connection before closing its fd.
    byFd_[fd] = std::prev(order_.end());
    admission.admitted = true;
    admission.id = order_.back().id;
    return admission;
}

bool ConnectionTable::arrived(int fd, std::uint32_t id) {
    const auto found = byFd_.find(fd);
    // The id rejects an event meant for an earlier connection that had the same fd number.
    if (found == byFd_.end() || found->second->id != id || found->second->state != State::Idle) return false;
    found->second->state = State::Waiting;
    ++waiting_;
    return true;
}

std::optional<ConnectionTable::Connection> ConnectionTable::nextToServe() {
    // Asked after every request: most often there is none, and the order is long.
    if (waiting_ == 0) return std::nullopt;
    for (Connection& connection : order_) {
        if (connection.state != State::Waiting) continue;
        PerAddress& counts = addresses_[connection.address];
        // With a cap of 16, an address with 16 served is passed over and a younger connection from
        // another address goes first. So nothing may be returned while waiting_ is above 0, until
        // a remove or keep frees a place.
        if (counts.served >= servedPerAddress_) continue;
        ++counts.served;
        --waiting_;
        connection.state = State::Served;
        return connection;
    }
    return std::nullopt;
}

void ConnectionTable::remove(int fd) {
    const auto found = byFd_.find(fd);
    if (found != byFd_.end()) take(found->second);
}

// Returns 0 for an unknown fd. waiting_ stays as it is, since nextToServe already took the served
// connection off it.
std::uint32_t ConnectionTable::keep(int fd, Clock::time_point now, std::size_t answered) {
    const auto found = byFd_.find(fd);
    if (found == byFd_.end()) return 0;
    const Order::iterator at = found->second;
    if (at->state == State::Served) --addresses_[at->address].served;
    at->state = State::Idle;
    at->acceptedAt = now;
    at->answered = answered;
    // A fresh id: whatever was heard of the connection before is stale now.
    at->id = nextId_++;
    // The order stays the order of acceptedAt, which the time-outs rely on.
    order_.splice(order_.end(), order_, at);
    return at->id;
}

std::optional<ConnectionTable::Clock::time_point> ConnectionTable::oldestUnserved() const {
    for (const Connection& connection : order_)
        if (connection.state != State::Served) return connection.acceptedAt;
    return std::nullopt;
}

std::vector<ConnectionTable::Connection> ConnectionTable::takeUnservedAcceptedBefore(Clock::time_point cutoff,
                                                                                     bool alsoWaiting) {
    std::vector<Connection> taken;
    // Stopping at the first later acceptedAt is right only while callers admit and keep with times
    // that do not go backwards.
    for (auto it = order_.begin(); it != order_.end() && it->acceptedAt <= cutoff;) {
        // Fetched first, because take erases the node that it points to.
        const auto next = std::next(it);
        if (it->state == State::Idle || (alsoWaiting && it->state == State::Waiting)) taken.push_back(take(it));
        it = next;
    }
    return taken;
}

std::vector<ConnectionTable::Connection> ConnectionTable::idle() const {
    std::vector<Connection> waiting;
    for (const Connection& connection : order_)
        if (connection.state == State::Idle) waiting.push_back(connection);
    return waiting;
}

std::size_t ConnectionTable::openFrom(const std::string& address) const {
    const auto found = addresses_.find(address);
    return found == addresses_.end() ? 0 : found->second.open;
}

} // namespace vc::scored
