#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

struct MHD_Daemon;

namespace vc::scored {

// A household or a LAN party behind one address, with room; behind a reverse proxy every client
// is the proxy's address, and this must be raised.
constexpr std::size_t defaultConnectionsPerAddress = 64;

// What one client may cost the service. libmicrohttpd holds connections per address and in all,
// a connection's memory (its request head) and its idle time; it cannot bound the whole time a
// request takes (its time-out restarts at every byte), so the server cuts a request that is not
// in whole by its deadline, counted from the accept or from the answer before it.
struct HttpLimits {
    std::size_t perAddress = defaultConnectionsPerAddress;
    std::size_t total = 1024;
    std::size_t headBytes = 32 * 1024;     // request line and headers; the game sends about 200
    std::size_t bodyBytes = 1024;          // the body of any request but an upload
    std::chrono::seconds requestTime{5};   // the game sends its request at once
    std::size_t keepAliveRequests = 5;     // on a connection that asks to be kept
    // One POST path may bring a larger body, in a longer time.
    std::string uploadPath;
    std::size_t uploadBytes = 0;
    std::chrono::seconds uploadTime{0};
    std::string logPrefix; // before the server's own log lines: "http: ..." and "ADDRESS dropped: ..."
};

struct HttpRequest {
    std::string method, path, remoteAddress;
    std::vector<std::pair<std::string, std::string>> params;  // the query, decoded, in order
    std::vector<std::pair<std::string, std::string>> headers; // in order
    std::string body;

    bool hasParam(std::string_view key) const;
    // The first value of key, or empty.
    std::string param(std::string_view key) const;
    // The first header of that name (any case), or empty.
    std::string header(std::string_view name) const;
};

struct HttpResponse {
    int status = 200;
    std::string body;
    std::string contentType; // none when empty
    std::vector<std::pair<std::string, std::string>> headers;

    void set(int code, std::string text, std::string type = "text/plain; charset=utf-8") {
        status = code;
        body = std::move(text);
        contentType = std::move(type);
    }
};

// An HTTP/1.1 server on libmicrohttpd: one handler for every request that arrives whole and
// framed without doubt, each answered request told to the logger once its answer has gone, and
// each connection cut for a bound logged as dropped, with the client's address and the reason.
// A connection is answered and closed ("Connection: close") unless its request asks for
// "Connection: keep-alive": then it is kept for up to keepAliveRequests requests.
class HttpServer {
public:
    using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;
    // The request, its answer and the seconds from its arrival, read whole, to the answer sent.
    using Logger = std::function<void(const HttpRequest&, const HttpResponse&, double seconds)>;

    HttpServer(HttpLimits limits, Handler handler);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    void setLogger(Logger logger) { logger_ = std::move(logger); }

    // Binds an IPv4 listening socket; port 0 takes a free one. Returns the port, or -1.
    int bind(const std::string& host, int port);
    // Serves until stop(); requests being answered are finished before it returns.
    bool run();
    // From any thread, before or during run().
    void stop();

    struct Connection;
    struct Exchange;

private:
    friend struct Callbacks;
    using Clock = std::chrono::steady_clock;

    void reap();
    void dropped(const std::string& address, const char* reason) const;

    HttpLimits limits_;
    Handler handler_;
    Logger logger_;
    std::string headTooLarge_, notInTime_, keepAliveText_;
    int listenFd_ = -1;

    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    std::unordered_set<Connection*> connections_;
    std::size_t answering_ = 0; // requests between their arrival and their answer sent
    MHD_Daemon* daemon_ = nullptr;
};

} // namespace vc::scored
