#include "BoundedHttpServer.h"

#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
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

void closeConnection(int fd) {
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

// The connection as the library reads it: buffered reads that fail once the request has taken its
// bytes or its time; writes with the usual per-call time-out. A request whose first line names the
// large request gets that one's bounds once the line is in.
class BoundedStream : public httplib::Stream {
public:
    BoundedStream(int fd, Clock::time_point acceptedAt, const BoundedHttpServer::LargeRequest& large,
                  std::chrono::milliseconds writeTimeout)
        : fd_(fd), acceptedAt_(acceptedAt), deadline_(acceptedAt + BoundedHttpServer::requestTime), large_(large),
          writeTimeout_(writeTimeout) {}

    bool is_readable() const override { return waitFor(fd_, POLLIN, deadline_); }
    bool is_writable() const override { return waitFor(fd_, POLLOUT, Clock::now() + writeTimeout_); }

    // Why reading stopped short, or nullptr.
    const char* cutOff() const { return cutOff_; }

    ssize_t read(char* ptr, size_t size) override {
        if (offset_ == filled_) {
            if (taken_ >= limit_) {
                cutOff_ = largeTaken_ ? "upload over its limit" : "request over 32 KiB";
                return -1;
            }
            if (!is_readable()) {
                if (Clock::now() >= deadline_)
                    cutOff_ = largeTaken_ ? "upload not complete within its time" : "request not complete within 5 s";
                return -1;
            }
            const std::size_t room = std::min(sizeof buffer_, limit_ - taken_);
            ssize_t n;
            do n = ::recv(fd_, buffer_, room, 0);
            while (n < 0 && errno == EINTR);
            if (n <= 0) return n;
            taken_ += static_cast<std::size_t>(n);
            offset_ = 0;
            filled_ = static_cast<std::size_t>(n);
            if (!firstLineSeen_) lookAtFirstLine();
        }
        const std::size_t count = std::min(size, filled_ - offset_);
        std::memcpy(ptr, buffer_ + offset_, count);
        offset_ += count;
        return static_cast<ssize_t>(count);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) return -1;
        ssize_t n;
        do n = ::send(fd_, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        while (n < 0 && errno == EINTR);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0; // the caller writes the rest
        return n;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { addressOf(fd_, true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { addressOf(fd_, false, ip, port); }
    socket_t socket() const override { return fd_; }

private:
    void lookAtFirstLine() {
        const std::string_view fresh(buffer_, filled_);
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
        deadline_ = acceptedAt_ + large_.time;
    }

    int fd_;
    Clock::time_point acceptedAt_;
    Clock::time_point deadline_;
    const BoundedHttpServer::LargeRequest& large_;
    std::chrono::milliseconds writeTimeout_;
    char buffer_[4096];
    std::size_t offset_ = 0, filled_ = 0, taken_ = 0;
    std::size_t limit_ = BoundedHttpServer::requestBytes;
    bool firstLineSeen_ = false, largeTaken_ = false;
    std::string head_;
    const char* cutOff_ = nullptr;
};

// Set while the accepting thread hands over a freshly accepted connection.
thread_local bool admitting = false;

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

BoundedHttpServer::BoundedHttpServer(std::size_t perAddress, std::size_t total) : table_(perAddress, total, servedPerAddress) {
    new_task_queue = [this] { return new AcceptingQueue(*this); };
}

BoundedHttpServer::~BoundedHttpServer() { stopServing(); }

void BoundedHttpServer::dropped(const std::string& address, const char* reason) const {
    if (droppedLogger_) droppedLogger_(address, reason);
}

void BoundedHttpServer::wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
}

void BoundedHttpServer::startServing() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (wakeFd_ >= 0) return;
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) throw std::runtime_error(std::string("eventfd: ") + std::strerror(errno));
    stopping_ = false;
    poller_ = std::thread([this] { poll(); });
    for (std::size_t i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

void BoundedHttpServer::stopServing() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (wakeFd_ < 0) return;
        stopping_ = true;
    }
    wake();
    readyChanged_.notify_all();
    poller_.join();
    for (std::thread& t : workers_) t.join();
    workers_.clear();
    std::lock_guard<std::mutex> lock(mutex_);
    ::close(wakeFd_);
    wakeFd_ = -1;
}

bool BoundedHttpServer::process_and_close_socket(socket_t sock) {
    if (admitting) {
        admit(sock);
        return true;
    }
    // Not reached: the library calls this only through the queue. Serve it whole anyway.
    serve(sock, Clock::now());
    closeConnection(sock);
    return true;
}

void BoundedHttpServer::admit(int fd) {
    std::string address = "?";
    int port = 0;
    addressOf(fd, true, address, port);
    std::vector<ConnectionTable::Connection> pushedOut;
    bool admitted = false;
    std::size_t nowWaiting = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) {
            closeConnection(fd);
            return;
        }
        ConnectionTable::Admission admission = table_.admit(fd, address, Clock::now(), [](int candidate) {
            pollfd p{candidate, POLLIN, 0};
            return ::poll(&p, 1, 0) > 0;
        });
        admitted = admission.admitted;
        nowWaiting = admission.nowWaiting;
        pushedOut = std::move(admission.pushedOut);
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
        return;
    }
    // One worker per connection that is ready: waking them all for each accept would have a
    // flood of accepts spend its time on the workers' lock.
    for (std::size_t i = 0; i < nowWaiting; ++i) readyChanged_.notify_one();
    wake();
}

void BoundedHttpServer::poll() {
    std::vector<pollfd> waiting;
    std::vector<ConnectionTable::Connection> watched;
    for (;;) {
        Clock::time_point nextDeadline = Clock::now() + std::chrono::minutes(1);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) {
                // Connections that never sent a byte are only closed.
                for (const auto& connection : table_.takeUnservedAcceptedBefore(Clock::time_point::max(), false))
                    closeConnection(connection.fd);
                return;
            }
            watched = table_.idle();
        }
        waiting.assign(1, pollfd{wakeFd_, POLLIN, 0});
        for (const auto& connection : watched) {
            waiting.push_back(pollfd{connection.fd, POLLIN, 0});
            nextDeadline = std::min(nextDeadline, connection.acceptedAt + requestTime);
        }
        const int r = ::poll(waiting.data(), waiting.size(), msUntil(nextDeadline));
        if (r < 0 && errno != EINTR) continue;
        if (waiting[0].revents) {
            std::uint64_t count;
            [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &count, sizeof count);
        }
        std::vector<ConnectionTable::Connection> expired;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            std::size_t readied = 0;
            // Once stopping, workers may have gone: nothing more is handed to them.
            for (std::size_t i = 1; i < waiting.size() && !stopping_; ++i) {
                // Its id tells whether this is still the connection that was polled; a fd
                // number closed meanwhile may already belong to a new one.
                if (waiting[i].revents && table_.arrived(watched[i - 1].fd, watched[i - 1].id)) ++readied;
            }
            for (std::size_t i = 0; i < readied; ++i) readyChanged_.notify_one();
            expired = table_.takeUnservedAcceptedBefore(Clock::now() - requestTime, true);
        }
        for (const auto& connection : expired) {
            closeConnection(connection.fd);
            // A connection that never sent a byte (a browser's spare one) goes unmentioned.
            if (connection.state == ConnectionTable::State::Waiting)
                dropped(connection.address, "no worker free within 5 s");
        }
    }
}

void BoundedHttpServer::work() {
    for (;;) {
        std::optional<ConnectionTable::Connection> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            readyChanged_.wait(lock, [&] { return stopping_ || (job = table_.nextToServe()); });
            if (!job) {
                // Stopping: connections still waiting for a worker are only closed; requests in
                // hand are finished by the workers that hold them.
                for (const auto& connection : table_.takeUnservedAcceptedBefore(Clock::time_point::max(), true))
                    closeConnection(connection.fd);
                return;
            }
        }
        serve(job->fd, job->acceptedAt);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            table_.remove(job->fd);
        }
        // Its address may have room among the workers again: this worker, looking next, sees it.
        closeConnection(job->fd);
    }
}

void BoundedHttpServer::serve(int fd, Clock::time_point acceptedAt) {
    const auto writeTimeout =
        std::chrono::seconds(write_timeout_sec_) +
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::microseconds(write_timeout_usec_));
    BoundedStream stream(fd, acceptedAt, large_, writeTimeout);
    // One request per connection, answered with "Connection: close".
    bool closedByClient = false;
    process_request(stream, true, closedByClient, nullptr);
    if (stream.cutOff()) {
        std::string address = "?";
        int port = 0;
        addressOf(fd, true, address, port);
        dropped(address, stream.cutOff());
    }
}

} // namespace vc::scored
