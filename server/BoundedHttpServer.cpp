#include "BoundedHttpServer.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vc::scored {
namespace {

using Clock = std::chrono::steady_clock;

int msUntil(Clock::time_point deadline) {
    // Rounded up, so a wait that times out has reached the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for events until the deadline; poll, so any descriptor number works.
bool waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, msUntil(deadline));
        if (r > 0) return true;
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

// The connection as the library reads it: buffered reads that fail once the request has taken its
// bytes or its time; writes with the usual per-call time-out.
class BoundedStream : public httplib::Stream {
public:
    BoundedStream(int fd, Clock::time_point deadline, std::chrono::milliseconds writeTimeout)
        : fd_(fd), deadline_(deadline), writeTimeout_(writeTimeout) {}

    bool is_readable() const override { return waitFor(fd_, POLLIN, deadline_); }
    bool is_writable() const override { return waitFor(fd_, POLLOUT, Clock::now() + writeTimeout_); }

    // Why reading stopped short, or nullptr.
    const char* cutOff() const { return cutOff_; }

    ssize_t read(char* ptr, size_t size) override {
        if (offset_ == filled_) {
            if (taken_ >= BoundedHttpServer::requestBytes) {
                cutOff_ = "request over 32 KiB";
                return -1;
            }
            if (!is_readable()) {
                if (Clock::now() >= deadline_) cutOff_ = "request not complete within 5 s";
                return -1;
            }
            const std::size_t room = std::min(sizeof buffer_, BoundedHttpServer::requestBytes - taken_);
            ssize_t n;
            do n = ::recv(fd_, buffer_, room, 0);
            while (n < 0 && errno == EINTR);
            if (n <= 0) return n;
            taken_ += static_cast<std::size_t>(n);
            offset_ = 0;
            filled_ = static_cast<std::size_t>(n);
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
    int fd_;
    Clock::time_point deadline_;
    std::chrono::milliseconds writeTimeout_;
    char buffer_[4096];
    std::size_t offset_ = 0, filled_ = 0, taken_ = 0;
    const char* cutOff_ = nullptr;
};

// Set while the accepting thread hands over a connection that found the queue full.
thread_local bool turnedAway = false;

// A fixed set of workers and a bounded queue of accepted connections.
class BoundedQueue : public httplib::TaskQueue {
public:
    BoundedQueue(std::size_t workers, std::size_t waiting) : waiting_(waiting) {
        for (std::size_t i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
    }

    void enqueue(std::function<void()> job) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (jobs_.size() < waiting_) {
                jobs_.push_back(std::move(job));
                ready_.notify_one();
                return;
            }
        }
        // The library hands over only a job that serves and closes the connection; run it here
        // in the mode that just closes it.
        turnedAway = true;
        job();
        turnedAway = false;
    }

    void shutdown() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        ready_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

private:
    void work() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                if (jobs_.empty()) return; // stopping, and nothing left to close
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job();
        }
    }

    const std::size_t waiting_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

} // namespace

BoundedHttpServer::BoundedHttpServer() {
    new_task_queue = [] { return new BoundedQueue(workers, waiting); };
}

void BoundedHttpServer::dropped(socket_t sock, const char* reason) const {
    if (!droppedLogger_) return;
    std::string address = "?";
    int port = 0;
    addressOf(sock, true, address, port);
    droppedLogger_(address, reason);
}

bool BoundedHttpServer::process_and_close_socket(socket_t sock) {
    bool served = false;
    if (turnedAway) dropped(sock, "no free worker");
    // A stop closes the listening socket; connections still queued then are only closed.
    if (!turnedAway && svr_sock_ != INVALID_SOCKET) {
        const auto deadline = Clock::now() + requestTime;
        const auto writeTimeout = std::chrono::seconds(write_timeout_sec_) +
                                  std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::microseconds(write_timeout_usec_));
        BoundedStream stream(sock, deadline, writeTimeout);
        // One request per connection, answered with "Connection: close".
        bool closedByClient = false;
        if (waitFor(sock, POLLIN, deadline)) served = process_request(stream, true, closedByClient, nullptr);
        // A connection that never sent a byte (a browser's spare one) goes unmentioned.
        if (stream.cutOff()) dropped(sock, stream.cutOff());
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return served;
}

} // namespace vc::scored
