#include "persist/ScoreService.h"

#include "ScoreServiceSettings.h"
#include "math/MathLib.h"
#include "persist/Rc4Digits.h"
#include "persist/ScoreProtocol.h"
#include "stage/World.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace vc {

static_assert(scoreReplySize == static_cast<std::size_t>(onlineReplySize),
              "the highscore screen hands its reply buffer to read");

namespace {

// A minimum, not an exact length: rc4 appends whole numbers, so a signature of 59 characters that
// draws 117 ends at 62.
constexpr std::size_t signatureMinLength = 60;

// The key lives in the binary only XOR-masked; the clear bytes exist in a local buffer while a
// submission is signed. The masked bytes are read through a volatile pointer so the optimiser
// cannot fold the unmasking back into clear constants in the code.
constexpr std::size_t keyStorage = sizeof(VELMOR_SUBMISSION_KEY);
struct MaskedKey {
    unsigned char bytes[keyStorage];
};
// The mask depends on the index, so a repeated key character does not show as a repeated byte. The
// cast keeps the low 8 bits; for i = 0 the mask is 0xA7 ^ 0x1D = 0xBA. XOR undoes itself, so
// masking and unmasking must share this one function.
constexpr unsigned char keyMask(std::size_t i) { return static_cast<unsigned char>(0xA7u ^ (i * 73u + 29u)); }
constexpr MaskedKey maskKey(const char (&key)[keyStorage]) {
    MaskedKey masked{};
    // Runs over the literal's terminating NUL as well, so the unmasked copy comes out terminated.
    for (std::size_t i = 0; i < keyStorage; ++i)
        masked.bytes[i] = static_cast<unsigned char>(static_cast<unsigned char>(key[i]) ^ keyMask(i));
    return masked;
}
// Being constexpr, the masking is done by the compiler and only its result is needed at run time.
constexpr MaskedKey maskedSubmissionKey = maskKey(VELMOR_SUBMISSION_KEY);

// Returns the key's length without its terminator. The caller owns the clear copy and has to wipe
// it.
std::size_t unmaskSubmissionKey(char (&clear)[keyStorage]) {
    const volatile unsigned char* masked = maskedSubmissionKey.bytes;
    for (std::size_t i = 0; i < keyStorage; ++i)
        clear[i] = static_cast<char>(masked[i] ^ keyMask(i));
    return keyStorage - 1;
}

// Writes through a volatile pointer, because plain stores to a buffer that is not read again could
// be dropped by the optimiser.
void wipe(char* bytes, std::size_t size) {
    volatile char* p = bytes;
    for (std::size_t i = 0; i < size; ++i) p[i] = 0;
}

// Owns one descriptor, so each early return in exchange closes it. Copying is ruled out because
// two owners would close the same number twice, the second time perhaps hitting a descriptor
// opened since. A negative fd, from a failed socket call, is held but not closed.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

using Clock = std::chrono::steady_clock;

// Whole milliseconds, rounded down, so less than 1 ms left counts as none. A passed deadline gives
// 0 and not a negative number, which poll would take as "wait forever".
int msLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for events on fd until the deadline; false on time-out or error.
bool waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        // Worked out again on each turn, so a poll cut short by a signal goes on with the time
        // that is left, not with a full new wait.
        const int left = msLeft(deadline);
        if (left == 0) return false;
        const int r = ::poll(&p, 1, left);
        // An error or hang-up on the socket also ends the poll with r > 0; the getsockopt, send or
        // recv that follows is what tells them apart.
        if (r > 0) return true;
        if (r == 0) return false;
        if (errno != EINTR) return false;
    }
}

// Folds ASCII letters only, whatever the locale. Both pointers must have n readable bytes; a NUL
// does not stop the comparison.
bool equalsNoCase(const char* a, const char* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// A reply is complete once its headers and Content-Length bytes of body are in.
bool replyComplete(const char* reply, std::size_t size) {
    const std::string_view text(reply, size);
    const std::size_t headerEnd = text.find("\r\n\r\n");
    if (headerEnd == std::string_view::npos) return false;
    // The pattern begins with the line break before the field, so it matches only at the start of
    // a header line and never inside another header's value.
    static constexpr char field[] = "\r\ncontent-length:";
    constexpr std::size_t fieldLength = sizeof(field) - 1;
    for (std::size_t at = text.find("\r\n"); at != std::string_view::npos && at < headerEnd;
         at = text.find("\r\n", at + 2)) {
        // The length check comes first, so the comparison stays within the bytes received so far.
        if (at + fieldLength > size || !equalsNoCase(reply + at, field, fieldLength)) continue;
        std::size_t p = at + fieldLength;
        while (p < headerEnd && (reply[p] == ' ' || reply[p] == '\t')) ++p;
        unsigned long long length = 0;
        bool digits = false;
        while (p < headerEnd && reply[p] >= '0' && reply[p] <= '9') {
            length = length * 10 + static_cast<unsigned>(reply[p] - '0');
            // Checked after every digit, which also keeps a very long number from overflowing.
            if (length > scoreReplySize) return false; // longer than we keep: read till full
            digits = true;
            ++p;
        }
        // The 4 is the blank line's "\r\n\r\n". With headerEnd at 100 and a length of 20, the
        // reply is complete at 124 bytes. A field without digits never completes.
        return digits && size >= headerEnd + 4 + length;
    }
    // Without a Content-Length the end cannot be told from the bytes, so exchange goes on until
    // the service closes, the buffer is full or time runs out.
    return false;
}

// The resolver's own time-outs (5 s a try, twice, by default) are not ours to set, so a name is
// looked up on a thread of its own and given up on at the deadline; the thread ends by itself
// whenever the name server answers, or never, and only touches the state it shares.
struct HostLookup {
    // Covers done, found and address: the lookup thread writes them and the waiting caller reads
    // them with this lock held.
    std::mutex guard;
    std::condition_variable finished;
    bool done = false;
    bool found = false;
    sockaddr_in address{};
};

// Fills in the family and IPv4 address and leaves the port 0 for the caller to set. False means
// the name was not found, the deadline passed or no thread could be started.
bool lookUpHost(const std::string& host, Clock::time_point deadline, sockaddr_in& address) {
    address = sockaddr_in{};
    address.sin_family = AF_INET;
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) == 1) return true;

    auto lookup = std::make_shared<HostLookup>();
    try {
        // The shared pointer and the host are captured by copy because the thread may outlive this
        // call. Whichever side lets go last frees the state.
        std::thread([lookup, host] {
            addrinfo hints{};
            hints.ai_family = AF_INET;
            hints.ai_socktype = SOCK_STREAM;
            addrinfo* found = nullptr;
            // Runs before the lock is taken: a waiter that times out must get the lock back to
            // return, and would otherwise be stuck behind the resolver.
            const bool ok = ::getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0 && found != nullptr;
            std::lock_guard<std::mutex> lock(lookup->guard);
            // The hints ask for AF_INET only, so ai_addr points at a sockaddr_in. It has to be
            // copied before freeaddrinfo releases the list.
            if (ok) std::memcpy(&lookup->address, found->ai_addr, sizeof lookup->address);
            if (found) ::freeaddrinfo(found);
            lookup->found = ok;
            lookup->done = true;
            lookup->finished.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return false; // no thread to be had: no exchange this time
    }
    std::unique_lock<std::mutex> lock(lookup->guard);
    // The predicate covers a lookup that finished before the wait began, as well as wake-ups
    // without a notification.
    if (!lookup->finished.wait_until(lock, deadline, [&] { return lookup->done; })) return false;
    if (!lookup->found) return false;
    address = lookup->address;
    return true;
}

// The two fields are separate because a request can go out in full and get no answer: sent is then
// true and received 0.
struct Exchange {
    bool sent = false;          // connected and the whole request went out
    std::size_t received = 0;   // reply bytes, NUL-terminated in the buffer
};

// One request and reply on a fresh connection. The reply fills at most capacity - 1 bytes.
Exchange exchange(const ScoreServiceEndpoint& endpoint, const std::string& request, char* reply,
                  std::size_t capacity) {
    Exchange result;
    reply[0] = '\0';
    // No online table set up: nothing to reach.
    if (endpoint.host.empty() || endpoint.port <= 0 || endpoint.port > 65535) return result;

    const auto start = Clock::now();
    const auto totalDeadline = start + std::chrono::milliseconds(endpoint.totalTimeoutMs);
    auto connectDeadline = start + std::chrono::milliseconds(endpoint.connectTimeoutMs);
    if (connectDeadline > totalDeadline) connectDeadline = totalDeadline;

    // Finding the host is part of reaching it: the lookup shares the connection's deadline.
    sockaddr_in address{};
    if (!lookUpHost(endpoint.host, connectDeadline, address)) return result;
    address.sin_port = htons(static_cast<std::uint16_t>(endpoint.port));

    Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket.fd() < 0) return result;

    if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS) return result;
        if (!waitFor(socket.fd(), POLLOUT, connectDeadline)) return result;
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return result;
    }

    // MSG_NOSIGNAL: a peer that resets must not kill the game with SIGPIPE.
    std::size_t sentBytes = 0;
    while (sentBytes < request.size()) {
        const ssize_t n = ::send(socket.fd(), request.data() + sentBytes, request.size() - sentBytes, MSG_NOSIGNAL);
        if (n > 0) {
            sentBytes += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            if (!waitFor(socket.fd(), POLLOUT, totalDeadline)) return result;
        } else {
            return result;
        }
    }
    result.sent = true;

    // Read until the reply is complete, the service closes, the buffer is full or time runs out:
    // a table split over several segments arrives whole.
    const std::size_t limit = capacity - 1;
    while (result.received < limit) {
        if (!waitFor(socket.fd(), POLLIN, totalDeadline)) break;
        const ssize_t n = ::recv(socket.fd(), reply + result.received, limit - result.received, 0);
        if (n > 0) {
            result.received += static_cast<std::size_t>(n);
            if (replyComplete(reply, result.received)) break;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            continue;
        } else {
            break; // closed by the service, or reset
        }
    }
    reply[result.received] = '\0';
    return result;
}

} // namespace

namespace ScoreService {

std::string percentEncode(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // char may be signed, and a negative value shifted right would index before the hex table.
        // As unsigned, a space (32) gives hex[2] and hex[0], so "%20". Capitals are encoded too:
        // 'A' becomes "%41".
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '_' || b == '-') {
            out += c;
        } else {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out;
}

namespace {

// The request line and the Host header that every request starts with; the caller ends the head.
std::string requestHead(std::string_view method, std::string_view path, std::string_view query,
                        std::string_view host) {
    std::string request(method);
    request += ' ';
    request += path;
    request += '?';
    request += query;
    request += " HTTP/1.1\r\nHost: ";
    request += host;
    request += "\r\n";
    return request;
}

// Who scored what, as a submission and an upload both name it.
std::string nameAndScoreQuery(std::string_view name, std::string_view scoreText) {
    return "user=" + percentEncode(name) + "&punt=" + percentEncode(scoreText);
}

} // namespace

std::string tableRequest(std::string_view host) {
    return requestHead("GET", scoreScriptPath, "modo=lectura", host) + "\r\n";
}

std::string submissionRequest(std::string_view host, std::string_view name, std::string_view scoreText,
                              std::string_view signature) {
    std::string query = "modo=escritura&" + nameAndScoreQuery(name, scoreText) + "&val=";
    query += signature;
    return requestHead("GET", scoreScriptPath, query, host) + "\r\n";
}

std::string replayUploadHead(std::string_view host, std::string_view name, std::string_view scoreText,
                             std::size_t replaySize) {
    return requestHead("POST", replayUploadPath, nameAndScoreQuery(name, scoreText), host) +
           "Content-Type: application/octet-stream\r\nContent-Length: " + std::to_string(replaySize) + "\r\n\r\n";
}

void rc4(std::string_view text, std::string_view key, std::string& out) {
    out = rc4Digits(text, key);
    while (out.size() < signatureMinLength) {
        int v = static_cast<int>(random(255));
        // Folds the upper half back down, so 200 becomes 56 and no number is above 128.
        if (v >= 128) v = 256 - v;
        out += std::to_string(v);
    }
}

// Empty pieces are kept, so "a@@b" gives "a", "" and "b", and an empty text gives one empty piece.
// The highscore screen finds its rows by position and relies on this.
std::vector<std::string> explode(char separator, std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(separator, from);
        if (at == std::string_view::npos) {
            pieces.emplace_back(text.substr(from));
            return pieces;
        }
        pieces.emplace_back(text.substr(from, at - from));
        from = at + 1;
    }
}

// The pattern comes first, the text second; an empty pattern is found in any text.
bool contains(std::string_view pattern, std::string_view text) {
    return text.find(pattern) != std::string_view::npos;
}

bool read(char (&reply)[scoreReplySize], const ScoreServiceEndpoint& endpoint) {
    const Exchange result = exchange(endpoint, tableRequest(endpoint.host), reply, scoreReplySize);
    // A service that takes the request but never answers (or resets) is as unreachable as none.
    return result.sent && result.received > 0;
}

bool write(std::string_view name, std::string_view scoreText, const ScoreServiceEndpoint& endpoint) {
    // The signature covers the plain name followed directly by the score, before percent-encoding:
    // "ana" and "1200" sign as "ana1200".
    std::string text;
    text.reserve(name.size() + scoreText.size());
    text += name;
    text += scoreText;

    char key[keyStorage];
    const std::size_t keyLength = unmaskSubmissionKey(key);
    std::string signature;
    rc4(text, std::string_view(key, keyLength), signature);
    // Wiped before the exchange, which can last for seconds.
    wipe(key, sizeof key);

    char reply[scoreReplySize];
    const Exchange result = exchange(endpoint, submissionRequest(endpoint.host, name, scoreText, signature),
                                     reply, sizeof reply);
    // Searches headers and body alike, and only the bytes received in this exchange.
    return result.sent && contains(scoreAcceptedWord, std::string_view(reply, result.received));
}

bool uploadReplay(std::string_view name, std::string_view scoreText, const std::vector<std::uint8_t>& replay,
                  const ScoreServiceEndpoint& endpoint) {
    if (replay.empty() || replay.size() > maxReplayUpload) return false;
    std::string request = replayUploadHead(endpoint.host, name, scoreText, replay.size());
    // Appended by pointer and length, since a replay is binary and may contain zero bytes.
    request.append(reinterpret_cast<const char*>(replay.data()), replay.size());
    // Only the first 511 bytes of the answer are kept, headers included, so the expected reply
    // text must lie within them.
    char reply[512];
    const Exchange result = exchange(endpoint, request, reply, sizeof reply);
    return result.sent && contains(replayQueuedReply, std::string_view(reply, result.received));
}

} // namespace ScoreService
} // namespace vc
