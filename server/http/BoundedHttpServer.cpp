#include "http/BoundedHttpServer.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace vc::scored {
namespace {

using Clock = ConnectionTable::Clock;

int msUntil(Clock::time_point deadline) {
    // Rounded up, so a wait that times out has reached the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(std::min<long long>(left, 60000)) : 0;
}

// Waits for events until the deadline; poll, so any descriptor number works.
bool waitFor(int fd, short events, Clock::time_point deadline) {
    givePlaceUpToWait();
    for (;;) {
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, msUntil(deadline));
        if (r > 0) return true;
        if (r == 0 && Clock::now() < deadline) continue; // a wait cut at a minute
        if (r == 0 || errno != EINTR) return false;
    }
}

void addressOf(int fd, bool peer, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    const int r = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                       : ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    if (r != 0) return;
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    if (::getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof host, service, sizeof service,
                      NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return;
    ip = host;
    port = std::atoi(service);
}

// Both ends of a connection, asked for once: a request reads them from the table.
void bothEndsOf(int fd, ConnectionTable::Connection& connection) {
    addressOf(fd, true, connection.address, connection.port);
    addressOf(fd, false, connection.localAddress, connection.localPort);
}

void closeConnection(int fd) {
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

// Whether a request head asks, in so many words, for its connection to be kept alive.
bool asksKeepAlive(std::string_view head) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    const auto same = [&](std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
                   return lower(x) == lower(y);
               });
    };
    constexpr std::string_view name = "connection:";
    for (std::size_t at = head.find("\r\n"); at != std::string_view::npos && at + 2 < head.size();) {
        const std::size_t begin = at + 2;
        at = head.find("\r\n", begin);
        std::string_view line = head.substr(begin, at - begin);
        if (line.size() < name.size() || !same(line.substr(0, name.size()), name)) continue;
        line.remove_prefix(name.size());
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        return same(line, "keep-alive");
    }
    return false;
}

// What an answer may hold back to send in one go; a bigger one goes out as the library writes it.
constexpr std::size_t heldAnswerBytes = 64 * 1024;

// The connection as the library reads it: buffered reads that fail once the request has taken its
// bytes or its time; writes with the usual per-call time-out. A request whose first line names the
// large request gets that one's bounds once the line is in. Kept alive, the stream serves the
// connection's next request with bounds of its own (startRequest).
//
// The library writes an answer's head and then its body; held back until flush (the answer is
// written, or the stream is to wait for the client), they leave in one send instead of two, and
// the client wakes once.
class BoundedStream : public httplib::Stream {
public:
    BoundedStream(const ConnectionTable::Connection& connection, const BoundedHttpServer::LargeRequest& large,
                  std::chrono::milliseconds writeTimeout)
        : fd_(connection.fd), connection_(connection), large_(large), writeTimeout_(writeTimeout) {}

    // The next request's bytes and time count from here; bytes already read past the last
    // request are its first.
    void startRequest(Clock::time_point start) {
        startedAt_ = start;
        deadline_ = start + BoundedHttpServer::requestTime;
        limit_ = BoundedHttpServer::requestBytes;
        taken_ = filled_ - offset_;
        firstLineSeen_ = largeTaken_ = false;
        head_.clear();
        cutOff_ = nullptr;
        if (offset_ < filled_) lookAtFirstLine();
    }

    // Whether the request asks to be kept alive, in a head that came whole with the first read.
    bool asksKeepAlive() {
        if (offset_ == filled_ && fill() <= 0) return false;
        const std::string_view buffered(buffer_ + offset_, filled_ - offset_);
        const std::size_t end = buffered.find("\r\n\r\n");
        return end != std::string_view::npos && vc::scored::asksKeepAlive(buffered.substr(0, end + 2));
    }

    // Bytes of a further request already read.
    bool buffered() const { return offset_ < filled_; }

    bool is_readable() const override {
        if (offset_ < filled_) return true;
        const_cast<BoundedStream*>(this)->flush();
        return waitFor(fd_, POLLIN, deadline_);
    }
    bool is_writable() const override { return waitFor(fd_, POLLOUT, Clock::now() + writeTimeout_); }

    // Why reading stopped short, or nullptr.
    const char* cutOff() const { return cutOff_; }

    ssize_t read(char* ptr, size_t size) override {
        if (offset_ == filled_) {
            const ssize_t n = fill();
            if (n <= 0) return n;
        }
        const std::size_t count = std::min(size, filled_ - offset_);
        std::memcpy(ptr, buffer_ + offset_, count);
        offset_ += count;
        return static_cast<ssize_t>(count);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (held_.size() + size <= heldAnswerBytes) {
            held_.append(ptr, size);
            return static_cast<ssize_t>(size);
        }
        return flush() ? send(ptr, size) : -1;
    }

    // Sends what was held back; false, and the connection not to be kept, when that failed.
    bool flush() {
        for (std::size_t sent = 0; sent < held_.size();) {
            const ssize_t n = send(held_.data() + sent, held_.size() - sent);
            if (n < 0) {
                held_.clear();
                flushFailed_ = true;
                return false;
            }
            sent += static_cast<std::size_t>(n);
        }
        held_.clear();
        return !flushFailed_;
    }

    // Both ends as the table has them since the accept.
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = connection_.address;
        port = connection_.port;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = connection_.localAddress;
        port = connection_.localPort;
    }
    socket_t socket() const override { return fd_; }

private:
    // Waits for room only when there is none: an answer mostly fits at once.
    ssize_t send(const char* ptr, size_t size) {
        ssize_t n = sendNow(ptr, size);
        if (n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return n;
        if (!is_writable()) return -1;
        n = sendNow(ptr, size);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0; // the caller writes the rest
        return n;
    }
    ssize_t sendNow(const char* ptr, size_t size) {
        ssize_t n;
        do n = ::send(fd_, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        while (n < 0 && errno == EINTR);
        return n;
    }

    // Reads what has come, within the request's bounds; the recv's result, or -1 when cut off.
    ssize_t fill() {
        // Nothing is held back while waiting for the client: it may be waiting for it ("100 Continue").
        if (!flush()) return -1;
        if (taken_ >= limit_) {
            cutOff_ = largeTaken_ ? "upload over its limit" : "request over 32 KiB";
            return -1;
        }
        // Mostly the bytes are in already (the epoll set said so): waited for only when they are not.
        const std::size_t room = std::min(sizeof buffer_, limit_ - taken_);
        ssize_t n;
        while ((n = recvNow(room)) < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(fd_, POLLIN, deadline_)) {
                if (Clock::now() >= deadline_)
                    cutOff_ = largeTaken_ ? "upload not complete within its time" : "request not complete within 5 s";
                return -1;
            }
        }
        if (n <= 0) return n;
        taken_ += static_cast<std::size_t>(n);
        offset_ = 0;
        filled_ = static_cast<std::size_t>(n);
        if (!firstLineSeen_) lookAtFirstLine();
        return n;
    }

    ssize_t recvNow(std::size_t room) {
        ssize_t n;
        do n = ::recv(fd_, buffer_, room, MSG_DONTWAIT);
        while (n < 0 && errno == EINTR);
        return n;
    }

    void lookAtFirstLine() {
        const std::string_view fresh(buffer_ + offset_, filled_ - offset_);
        const std::size_t end = fresh.find('\n');
        const std::size_t wanted = large_.requestLine.size() + 1;
        if (head_.size() < wanted) head_.append(fresh.substr(0, std::min(wanted - head_.size(), end)));
        if (end == std::string_view::npos && head_.size() < wanted) return;
        firstLineSeen_ = true;
        const std::string& line = large_.requestLine;
        if (line.empty() || head_.size() < wanted || head_.compare(0, line.size(), line) != 0) return;
        const char next = head_[line.size()];
        if (next != ' ' && next != '?') return;
        largeTaken_ = true;
        limit_ = large_.bytes;
        deadline_ = startedAt_ + large_.time;
    }

    int fd_;
    const ConnectionTable::Connection& connection_;
    const BoundedHttpServer::LargeRequest& large_;
    std::chrono::milliseconds writeTimeout_;
    Clock::time_point startedAt_;
    Clock::time_point deadline_;
    char buffer_[4096];
    std::size_t offset_ = 0, filled_ = 0, taken_ = 0;
    std::size_t limit_ = BoundedHttpServer::requestBytes;
    bool firstLineSeen_ = false, largeTaken_ = false;
    std::string head_;
    const char* cutOff_ = nullptr;
    std::string held_;
    bool flushFailed_ = false;
};

// The epoll key of a connection: its fd and its id, so an event for a connection closed
// meanwhile is known for stale even when its fd number is back in use.
std::uint64_t keyOf(int fd, std::uint32_t id) {
    return (static_cast<std::uint64_t>(id) << 32) | static_cast<std::uint32_t>(fd);
}
constexpr std::uint64_t wakeKey = ~std::uint64_t{0}; // no connection's: fd -1

// Set while the accepting thread hands over a freshly accepted connection.
thread_local bool admitting = false;
// The stream this thread is answering on; its answer is sent before the request is logged.
thread_local BoundedStream* answering = nullptr;

} // namespace

// The library's queue, which it hands every accepted connection on its accepting thread. The
// connection is taken into the table there and then, so its time runs from its accept.
class BoundedHttpServer::AcceptingQueue : public httplib::TaskQueue {
public:
    explicit AcceptingQueue(BoundedHttpServer& server) : server_(server) { server_.startServing(); }

    void enqueue(std::function<void()> job) override {
        // The library hands over only a job that serves and closes one connection; run here, it
        // admits the connection instead (process_and_close_socket).
        admitting = true;
        job();
        admitting = false;
    }

    void shutdown() override { server_.stopServing(); }

private:
    BoundedHttpServer& server_;
};

BoundedHttpServer::BoundedHttpServer(std::size_t perAddress, std::size_t total, std::size_t servedPerAddress)
    : table_(perAddress, total, std::min(servedPerAddress, workers)) {
    new_task_queue = [this] { return new AcceptingQueue(*this); };
    setLogger(nullptr);
}

void BoundedHttpServer::setLogger(httplib::Logger logger) {
    set_logger([logger = std::move(logger)](const httplib::Request& request, const httplib::Response& response) {
        if (answering) answering->flush();
        if (logger) logger(request, response);
    });
}

BoundedHttpServer::~BoundedHttpServer() { stopServing(); }

void BoundedHttpServer::dropped(const std::string& address, const char* reason) const {
    if (droppedLogger_) droppedLogger_(address, reason);
}

void BoundedHttpServer::watch(int op, int fd, std::uint32_t id) {
    epoll_event event{};
    event.events = EPOLLIN | EPOLLONESHOT;
    event.data.u64 = keyOf(fd, id);
    // Should it fail, the connection is never heard of and the reaper closes it in time.
    ::epoll_ctl(epollFd_, op, fd, &event);
}

void BoundedHttpServer::startServing() {
    std::lock_guard<AdaptiveMutex> lock(mutex_);
    if (wakeFd_ >= 0) return;
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) throw std::runtime_error(std::string("eventfd: ") + std::strerror(errno));
    epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (epollFd_ < 0) throw std::runtime_error(std::string("epoll: ") + std::strerror(errno));
    epoll_event wakeEvent{};
    wakeEvent.events = EPOLLIN; // level-triggered and never read: every worker sees it
    wakeEvent.data.u64 = wakeKey;
    ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &wakeEvent);
    stopping_ = false;
    reaper_ = std::thread([this] { reap(); });
    for (std::size_t i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

void BoundedHttpServer::stopServing() {
    {
        std::lock_guard<AdaptiveMutex> lock(mutex_);
        if (wakeFd_ < 0) return;
        stopping_ = true;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
    reaperChanged_.notify_all();
    reaper_.join();
    // Requests in hand are finished by the workers that hold them.
    for (std::thread& t : workers_) t.join();
    workers_.clear();
    std::lock_guard<AdaptiveMutex> lock(mutex_);
    // Connections that never sent a byte, or still wait for a worker, are only closed.
    for (const auto& connection : table_.takeUnservedAcceptedBefore(Clock::time_point::max(), true))
        closeConnection(connection.fd);
    ::close(epollFd_);
    ::close(wakeFd_);
    epollFd_ = wakeFd_ = -1;
}

bool BoundedHttpServer::process_and_close_socket(socket_t sock) {
    if (admitting) {
        admit(sock);
        return true;
    }
    // Not reached: the library calls this only through the queue. Serve it whole anyway.
    ConnectionTable::Connection connection;
    connection.fd = sock;
    connection.acceptedAt = Clock::now();
    bothEndsOf(sock, connection);
    std::size_t answered = 0;
    serve(connection, answered);
    closeConnection(sock);
    return true;
}

void BoundedHttpServer::admit(int fd) {
    // An answer too big to hold back goes out in pieces; kept alive, Nagle would hold the last
    // one back until the client's delayed acknowledgement of the one before.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ConnectionTable::Connection newcomer;
    newcomer.fd = fd;
    newcomer.address = "?";
    bothEndsOf(fd, newcomer);
    const std::string address = newcomer.address;
    std::vector<ConnectionTable::Connection> pushedOut;
    bool admitted = false;
    {
        std::lock_guard<AdaptiveMutex> lock(mutex_);
        if (stopping_) {
            closeConnection(fd);
            return;
        }
        newcomer.acceptedAt = Clock::now();
        ConnectionTable::Admission admission = table_.admit(std::move(newcomer), [](int candidate) {
            pollfd p{candidate, POLLIN, 0};
            return ::poll(&p, 1, 0) > 0;
        });
        admitted = admission.admitted;
        pushedOut = std::move(admission.pushedOut);
        // Any connection found waiting here is still in the epoll set with its bytes in: a worker
        // hears of it as of any other.
        if (admitted) {
            watch(EPOLL_CTL_ADD, fd, admission.id);
            if (reaperWaitsForever_) reaperChanged_.notify_one();
        }
    }
    // Out of the table, so nothing else will touch them; closed here before the fd numbers can
    // come back from accept.
    for (const auto& connection : pushedOut) {
        closeConnection(connection.fd);
        dropped(connection.address, connection.address == address
                                        ? "oldest idle connection, the address holds its most"
                                        : "oldest idle connection, the service holds its most");
    }
    if (!admitted) {
        closeConnection(fd);
        dropped(address, "too many connections at once");
    }
}

void BoundedHttpServer::reap() {
    std::unique_lock<AdaptiveMutex> lock(mutex_);
    while (!stopping_) {
        const std::optional<Clock::time_point> oldest = table_.oldestUnserved();
        if (!oldest) {
            // Any newcomer's deadline is later than those already here, so only this wait needs
            // telling of one.
            reaperWaitsForever_ = true;
            reaperChanged_.wait(lock);
            reaperWaitsForever_ = false;
            continue;
        }
        if (Clock::now() < *oldest + requestTime) {
            reaperChanged_.wait_until(lock, *oldest + requestTime);
            continue;
        }
        const std::vector<ConnectionTable::Connection> expired =
            table_.takeUnservedAcceptedBefore(Clock::now() - requestTime, true);
        lock.unlock();
        for (const auto& connection : expired) {
            closeConnection(connection.fd);
            // A connection that never sent a byte (a browser's spare one) goes unmentioned.
            if (connection.state == ConnectionTable::State::Waiting)
                dropped(connection.address, "no worker free within 5 s");
        }
        lock.lock();
    }
}

void BoundedHttpServer::work() {
    std::optional<ConnectionTable::Connection> job;
    for (;;) {
        if (!job) {
            running_.takePlace();
            epoll_event event{};
            const int n = ::epoll_wait(epollFd_, &event, 1, -1);
            if (n < 0 && errno != EINTR) {
                running_.leave();
                return;
            }
            std::lock_guard<AdaptiveMutex> lock(mutex_);
            if (stopping_) {
                running_.leave();
                return;
            }
            if (n == 1 && event.data.u64 != wakeKey)
                table_.arrived(static_cast<int>(event.data.u64 & 0xffffffffu),
                               static_cast<std::uint32_t>(event.data.u64 >> 32));
            // Not necessarily that one: its address may have all its workers, and an older one
            // of another address may have room now.
            job = table_.nextToServe();
            continue;
        }
        std::size_t answered = 0;
        const bool kept = serve(*job, answered);
        const int fd = job->fd;
        {
            std::lock_guard<AdaptiveMutex> lock(mutex_);
            if (kept && !stopping_) {
                // Watched again under the lock: pushed out meanwhile, its fd could be another's.
                watch(EPOLL_CTL_MOD, fd, table_.keep(fd, Clock::now(), answered));
                if (reaperWaitsForever_) reaperChanged_.notify_one();
            } else {
                table_.remove(fd);
            }
            // Its address may have room among the workers again: this worker, looking next, sees it.
            job = stopping_ ? std::nullopt : table_.nextToServe();
        }
        if (!kept) closeConnection(fd);
    }
}

bool BoundedHttpServer::serve(const ConnectionTable::Connection& connection, std::size_t& answered) {
    const auto writeTimeout =
        std::chrono::seconds(write_timeout_sec_) +
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::microseconds(write_timeout_usec_));
    BoundedStream stream(connection, large_, writeTimeout);
    Clock::time_point start = connection.acceptedAt;
    for (answered = connection.answered + 1;; ++answered) {
        stream.startRequest(start);
        const bool keep = answered < keep_alive_max_count_ && stream.asksKeepAlive();
        bool closedByClient = false;
        answering = &stream;
        const bool ok = process_request(stream, !keep, closedByClient, nullptr);
        answering = nullptr;
        const bool sent = stream.flush();
        if (stream.cutOff()) {
            dropped(connection.address, stream.cutOff());
            return false;
        }
        if (!ok || !sent || !keep || closedByClient) return false;
        start = Clock::now();
        // A request sent before its answer came is served at once: the epoll set would not tell of
        // bytes already read.
        if (!stream.buffered() && !nextRequestSoon(connection.fd)) return true;
    }
}

bool BoundedHttpServer::nextRequestSoon(int fd) {
    givePlaceUpToWait();
    pollfd next{fd, POLLIN, 0};
    static_assert(nextRequestWait < std::chrono::seconds(1), "spelt below as nanoseconds alone");
    const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(nextRequestWait);
    const timespec until{0, static_cast<long>(wait.count())};
    return ::ppoll(&next, 1, &until, nullptr) == 1;
}

} // namespace vc::scored
