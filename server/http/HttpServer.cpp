#include "http/HttpServer.h"

#include "ops/ServiceLog.h"

#include <microhttpd.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <exception>

namespace vc::scored {
namespace {

bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Whether a comma-separated header value holds the token.
bool hasToken(std::string_view value, std::string_view token) {
    for (std::size_t at = 0; at <= value.size();) {
        const std::size_t end = std::min(value.find(',', at), value.size());
        if (sameText(trimmed(value.substr(at, end - at)), token)) return true;
        at = end + 1;
    }
    return false;
}

// Bytes the kernel has taken in on the connection since its accept.
std::uint64_t bytesReceived(int fd) {
    tcp_info info{};
    socklen_t length = sizeof info;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return 0;
    return info.tcpi_bytes_received;
}

// Room enough for SQLite and libpq below a handler; a thousand connections stay a few hundred
// MiB of address space, mostly never touched.
constexpr std::size_t threadStack = 512 * 1024;

// A Content-Length the library has checked for digits; beyond any bound when too long to read.
std::uint64_t declaredLength(std::string_view text) {
    text = trimmed(text);
    if (text.size() > 15) return ~std::uint64_t{0};
    std::uint64_t value = 0;
    for (char c : text) value = value * 10 + static_cast<std::uint64_t>(c >= '0' && c <= '9' ? c - '0' : 0);
    return value;
}

} // namespace

bool HttpRequest::hasParam(std::string_view key) const {
    return std::any_of(params.begin(), params.end(), [&](const auto& p) { return p.first == key; });
}

std::string HttpRequest::param(std::string_view key) const {
    for (const auto& p : params)
        if (p.first == key) return p.second;
    return {};
}

std::string HttpRequest::header(std::string_view name) const {
    for (const auto& h : headers)
        if (sameText(h.first, name)) return h.second;
    return {};
}

// One client connection, from its accept to its close: what the reaper needs to cut it.
struct HttpServer::Connection {
    enum class State { Waiting, Receiving, Answering };
    int fd = -1;
    std::string address;
    State state = State::Waiting;
    Clock::time_point deadline;     // for the request now coming in, when Waiting or Receiving
    const char* late = nullptr;     // what is logged when it passes
    std::uint64_t bytesAtStart = 0; // taken in before that request began (at the one before it)
    std::size_t answered = 0;
    bool cut = false;
};

// One request and its answer, from its head to its answer sent.
struct HttpServer::Exchange {
    HttpRequest request;
    HttpResponse response;
    Clock::time_point arrived;
    bool upload = false;
    std::size_t bodyBytes = 0; // the most its body may hold: an upload's bound, or any request's
    bool answered = false;
    bool refused = false; // answered from its head alone, and the connection closed
};

// libmicrohttpd's callbacks, with the server as their closure.
struct Callbacks {
    using Connection = HttpServer::Connection;
    using Exchange = HttpServer::Exchange;
    using Clock = HttpServer::Clock;

    static void connection(void* self, MHD_Connection* c, void** context, MHD_ConnectionNotificationCode code) {
        auto& server = *static_cast<HttpServer*>(self);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            auto* connection = new Connection;
            connection->fd = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD)->connect_fd;
            const sockaddr* address = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS)->client_addr;
            char text[INET6_ADDRSTRLEN] = "?";
            if (address && address->sa_family == AF_INET)
                ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
            connection->address = text;
            connection->deadline = Clock::now() + server.limits_.requestTime;
            connection->late = server.notInTime_.c_str();
            *context = connection;
            std::lock_guard<std::mutex> lock(server.mutex_);
            server.connections_.insert(connection);
            return;
        }
        auto* connection = static_cast<Connection*>(*context);
        if (!connection) return;
        bool tooLarge = false;
        {
            // Before the library closes the socket, so the reaper never touches a number reused.
            std::lock_guard<std::mutex> lock(server.mutex_);
            server.connections_.erase(connection);
            tooLarge = !connection->cut && connection->state == Connection::State::Waiting &&
                       bytesReceived(connection->fd) - connection->bytesAtStart >= server.limits_.headBytes;
        }
        // The library refuses a head beyond its memory with its own answer, and closes.
        if (tooLarge) server.dropped(connection->address, server.headTooLarge_.c_str());
        delete connection;
    }

    static void completed(void* self, MHD_Connection* c, void** context, MHD_RequestTerminationCode) {
        auto& server = *static_cast<HttpServer*>(self);
        auto* exchange = static_cast<Exchange*>(*context);
        if (!exchange) return;
        *context = nullptr;
        auto* connection =
            static_cast<Connection*>(MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT)->socket_context);
        if (exchange->answered && server.logger_)
            server.logger_(exchange->request, exchange->response,
                           std::chrono::duration<double>(Clock::now() - exchange->arrived).count());
        bool lastForAStop = false;
        {
            std::lock_guard<std::mutex> lock(server.mutex_);
            if (connection) {
                // The next request on a kept connection has its time from this answer.
                connection->state = Connection::State::Waiting;
                connection->deadline = Clock::now() + server.limits_.requestTime;
                connection->late = server.notInTime_.c_str();
            }
            if (exchange->answered) lastForAStop = --server.answering_ == 0 && server.stopping_;
        }
        // Only a stop waits for answers: a wake-up per request would cost every request.
        if (lastForAStop) server.changed_.notify_all();
        delete exchange;
    }

    static MHD_Result collect(void* into, MHD_ValueKind, const char* key, size_t keySize, const char* value,
                              size_t valueSize) {
        static_cast<std::vector<std::pair<std::string, std::string>>*>(into)->emplace_back(
            std::string(key, keySize), value ? std::string(value, valueSize) : std::string());
        return MHD_YES;
    }

    // Why the request's framing is in doubt (RFC 9112: two readers could find different ends
    // of it, and a second request hidden in its body); nullptr when it is plain.
    static const char* framingFault(const HttpRequest& request, const std::string& version) {
        const auto count = [&](std::string_view name) {
            return std::count_if(request.headers.begin(), request.headers.end(),
                                 [&](const auto& header) { return sameText(header.first, name); });
        };
        for (const auto& header : request.headers)
            if (header.first.find_first_of(" \t") != std::string::npos) return "white space before a header's colon";
        const auto lengths = count("Content-Length"), encodings = count("Transfer-Encoding");
        if (lengths > 1) return "more than one Content-Length";
        if (encodings > 0 && lengths > 0) return "both Content-Length and Transfer-Encoding";
        if (encodings > 1 || (encodings == 1 && !sameText(trimmed(request.header("Transfer-Encoding")), "chunked")))
            return "a transfer coding other than chunked alone";
        if (encodings == 1 && version != MHD_HTTP_VERSION_1_1) return "a transfer coding before HTTP/1.1";
        const bool body = encodings > 0 || (lengths == 1 && trimmed(request.header("Content-Length")) != "0");
        if (body && (request.method == "GET" || request.method == "HEAD")) return "a body on a GET or HEAD";
        return nullptr;
    }

    // The request is in whole (or refused from its head): no deadline runs on it from here, and
    // a stop waits for its answer to go.
    static std::size_t startAnswering(HttpServer& server, Connection* connection, Exchange& exchange) {
        std::lock_guard<std::mutex> lock(server.mutex_);
        exchange.answered = true;
        ++server.answering_;
        if (!connection) return 0;
        connection->state = Connection::State::Answering;
        // Taken now, before the answer goes: a client that sends its next request once it has
        // the answer cannot have sent any of it yet.
        connection->bytesAtStart = bytesReceived(connection->fd);
        return ++connection->answered;
    }

    static MHD_Result answer(HttpServer& server, MHD_Connection* c, Exchange& exchange, std::size_t answered) {
        const HttpResponse& out = exchange.response;
        MHD_Response* response =
            MHD_create_response_from_buffer(out.body.size(), const_cast<char*>(out.body.data()), MHD_RESPMEM_MUST_COPY);
        if (!response) return MHD_NO;
        const bool keep = !exchange.refused && answered < server.limits_.keepAliveRequests &&
                          hasToken(exchange.request.header("Connection"), "keep-alive");
        // "Connection" goes first: the library insists.
        if (!keep) MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
        for (const auto& [name, value] : out.headers) MHD_add_response_header(response, name.c_str(), value.c_str());
        if (!out.contentType.empty())
            MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, out.contentType.c_str());
        if (keep) MHD_add_response_header(response, "Keep-Alive", server.keepAliveText_.c_str());
        const MHD_Result queued = MHD_queue_response(c, static_cast<unsigned>(out.status), response);
        MHD_destroy_response(response);
        return queued;
    }

    // Answered from its head alone, and the connection closed after.
    static MHD_Result refuse(HttpServer& server, MHD_Connection* c, Connection* connection, Exchange& exchange,
                             int status, std::string text) {
        exchange.response.set(status, "refused: " + std::move(text) + "\n");
        exchange.refused = true;
        return answer(server, c, exchange, startAnswering(server, connection, exchange));
    }

    static MHD_Result request(void* self, MHD_Connection* c, const char* url, const char* method, const char* version,
                              const char* data, size_t* size, void** context) {
        auto& server = *static_cast<HttpServer*>(self);
        auto* connection =
            static_cast<Connection*>(MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT)->socket_context);
        auto* exchange = static_cast<Exchange*>(*context);
        if (!exchange) {
            // The head is in: its body, if any, comes next.
            exchange = new Exchange;
            *context = exchange;
            HttpRequest& request = exchange->request;
            request.method = method;
            request.path = url;
            request.remoteAddress = connection ? connection->address : "?";
            MHD_get_connection_values_n(c, MHD_HEADER_KIND, collect, &request.headers);
            MHD_get_connection_values_n(c, MHD_GET_ARGUMENT_KIND, collect, &request.params);
            exchange->upload = request.method == "POST" && request.path == server.limits_.uploadPath;
            const std::size_t bodyBytes = exchange->bodyBytes =
                exchange->upload ? server.limits_.uploadBytes : server.limits_.bodyBytes;
            exchange->arrived = Clock::now();
            if (const char* fault = framingFault(request, version))
                return refuse(server, c, connection, *exchange, 400,
                              std::string("the request's framing is in doubt: ") + fault);
            const std::string length = request.header("Content-Length");
            // Refused before a byte of it is read; the library closes the connection after.
            if (!length.empty() && declaredLength(length) > bodyBytes)
                return refuse(server, c, connection, *exchange, 413,
                              "the request's body is larger than " + std::to_string(bodyBytes / 1024) + " KiB");
            if (connection) {
                std::lock_guard<std::mutex> lock(server.mutex_);
                connection->state = Connection::State::Receiving;
                if (exchange->upload) {
                    connection->deadline += server.limits_.uploadTime - server.limits_.requestTime;
                    connection->late = "upload not complete within its time";
                }
            }
            return MHD_YES;
        }
        if (*size > 0) {
            if (exchange->request.body.size() + *size > exchange->bodyBytes) {
                // A chunked body that outgrew its bound: there is no answering it in the middle.
                server.dropped(exchange->request.remoteAddress,
                               exchange->upload ? "upload over its limit" : "request body over its limit");
                return MHD_NO;
            }
            exchange->request.body.append(data, *size);
            *size = 0;
            return MHD_YES;
        }
        if (exchange->answered) return MHD_YES;
        // The whole request is in.
        exchange->arrived = Clock::now();
        const std::size_t answered = startAnswering(server, connection, *exchange);
        try {
            server.handler_(exchange->request, exchange->response);
        } catch (const std::exception&) {
            exchange->response = HttpResponse{};
            exchange->response.set(500, "internal error\n");
        }
        return answer(server, c, *exchange, answered);
    }

    static void message(void* self, const char* format, va_list arguments) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, arguments);
        std::string line(text);
        // A head beyond its memory is logged as dropped, with the client's address.
        if (line.rfind("Error processing request (HTTP response code is 414", 0) == 0 ||
            line.rfind("Error processing request (HTTP response code is 431", 0) == 0)
            return;
        while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
        logLine(static_cast<HttpServer*>(self)->limits_.logPrefix + "http: " + line);
    }
};

HttpServer::HttpServer(HttpLimits limits, Handler handler) : limits_(std::move(limits)), handler_(std::move(handler)) {
    headTooLarge_ = "request over " + std::to_string(limits_.headBytes / 1024) + " KiB";
    notInTime_ = "request not complete within " + std::to_string(limits_.requestTime.count()) + " s";
    keepAliveText_ = "timeout=" + std::to_string(limits_.requestTime.count()) +
                     ", max=" + std::to_string(limits_.keepAliveRequests);
}

HttpServer::~HttpServer() {
    stop();
    if (listenFd_ >= 0) ::close(listenFd_);
}

void HttpServer::dropped(const std::string& address, const char* reason) const {
    logLine(limits_.logPrefix + forLog(address) + " dropped: " + reason);
}

int HttpServer::bind(const std::string& host, int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) return -1;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    socklen_t length = sizeof address;
    // A burst of game clients (a party, a test) must find room in the queue: the kernel caps it
    // at somaxconn.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1024) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = fd;
    return ntohs(address.sin_port);
}

bool HttpServer::run() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return true;
        if (listenFd_ < 0) return false;
    }
    // A thread per connection, started by the one accepting thread: a request that waits (a
    // commit on its way to the disk, a locked database) holds no other client up, and no pool of
    // loops races for each accept. The connection limits bound the threads.
    const unsigned flags = MHD_USE_THREAD_PER_CONNECTION | MHD_USE_POLL | MHD_USE_INTERNAL_POLLING_THREAD |
                           MHD_USE_ITC | MHD_USE_ERROR_LOG | MHD_USE_SUPPRESS_DATE_NO_CLOCK | MHD_USE_TURBO;
    MHD_Daemon* daemon = MHD_start_daemon(
        flags, 0, nullptr, nullptr, &Callbacks::request, this,                                    //
        MHD_OPTION_EXTERNAL_LOGGER, &Callbacks::message, this,                                     //
        MHD_OPTION_LISTEN_SOCKET, listenFd_,                                                       //
        MHD_OPTION_THREAD_STACK_SIZE, threadStack,                                                 //
        MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(limits_.total),                         //
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, static_cast<unsigned>(limits_.perAddress),             //
        // Idle and dripping clients are the reaper's, at their deadline; this is for a client that
        // does not read its answer.
        MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(limits_.requestTime.count() + 2),     //
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, limits_.headBytes,                                     //
        MHD_OPTION_NOTIFY_CONNECTION, &Callbacks::connection, this,                                //
        MHD_OPTION_NOTIFY_COMPLETED, &Callbacks::completed, this,                                  //
        MHD_OPTION_END);
    if (!daemon) return false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        daemon_ = daemon;
    }
    std::thread reaper([this] { reap(); });
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return stopping_; });
    }
    reaper.join();
    // No more accepts; the requests in hand are answered before the connections go.
    MHD_quiesce_daemon(daemon);
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(10), [this] { return answering_ == 0; });
        daemon_ = nullptr;
    }
    MHD_stop_daemon(daemon);
    return true;
}

void HttpServer::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
}

void HttpServer::reap() {
    std::vector<std::pair<std::string, const char*>> cut; // logged outside the lock
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        changed_.wait_for(lock, std::chrono::milliseconds(100));
        const Clock::time_point now = Clock::now();
        cut.clear();
        for (Connection* connection : connections_) {
            if (connection->cut || connection->state == Connection::State::Answering || now < connection->deadline)
                continue;
            connection->cut = true;
            // A connection that never sent a byte (a browser's spare one) goes unmentioned.
            const bool idle = connection->state == Connection::State::Waiting &&
                              bytesReceived(connection->fd) == connection->bytesAtStart;
            // Shut down, not closed: the number stays the library's until it closes it.
            ::shutdown(connection->fd, SHUT_RDWR);
            if (!idle) cut.emplace_back(connection->address, connection->late);
        }
        if (cut.empty()) continue;
        lock.unlock();
        for (const auto& [address, reason] : cut) dropped(address, reason);
        lock.lock();
    }
}

} // namespace vc::scored
