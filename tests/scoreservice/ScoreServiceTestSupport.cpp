/*
 * Gives the score-service tests two opposite ends to talk to: the real service run as a child
 * process, and a scripted socket that plays the service for one connection. ScoredProcess learns
 * its ports by reading the child's standard output, and hands them on through port(), adminPort()
 * and endpoint(). The raw request helpers build on one another, from connectFrom through
 * rawExchange to rawGet and metricsShowing, and report trouble as an empty reply, which statusOf
 * turns into -1. Waits on sockets and on the child poll in short slices against a steady clock, so
 * a silent peer costs a test a bounded time.
 */
#include "ScoreServiceTestSupport.h"

#include "persist/Rc4Digits.h"

#include <sqlite3.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

// POSIX leaves this declaration to the program; the child's environment is copied from it.
extern char** environ;

namespace vc::testing {

TempDir::TempDir() {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and path_ is
    // taken from it afterwards.
    char pattern[] = "/tmp/velmor-scoresvc-XXXXXX";
    if (!::mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload keeps the destructor from throwing when something in the folder
    // cannot be removed.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

namespace {

using Clock = std::chrono::steady_clock;

int msSince(Clock::time_point start) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

} // namespace

ScoredProcess::ScoredProcess(const std::filesystem::path& database, const std::filesystem::path& logFile,
                             const std::string& key, std::vector<std::string> extraArguments) {
    int out[2];
    // Both ends close on exec, so the child keeps only the copy that dup2 puts on its standard
    // output. A failure here leaves port_ at -1, which started() reports as false.
    if (::pipe2(out, O_CLOEXEC) != 0) return;

    // Port 0 lets the kernel pick a free port; the child's output then tells which one it was.
    std::vector<std::string> arguments = {VELMOR_SCORED_PATH, "--listen", "127.0.0.1:0", "--db", database.string()};
    for (auto& a : extraArguments) arguments.push_back(std::move(a));
    // The pointers go in only after the last argument has been added, because a growing vector
    // moves its strings and would leave them dangling.
    std::vector<char*> argv;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The parent's own key is left out, so an empty key really starts a service without one. The
    // 22 characters compared include the equals sign, so a variable whose name merely begins the
    // same way is kept.
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "VELMOR_SUBMISSION_KEY=", 22) != 0) environment.emplace_back(*e);
    if (!key.empty()) environment.push_back("VELMOR_SUBMISSION_KEY=" + key);
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // Appending lets a service started again with the same log file add to what the earlier one
    // wrote.
    posix_spawn_file_actions_addopen(&actions, 2, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    const int spawned = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    // The parent's write end goes as well: held open, it would keep the reads below from seeing
    // end of file when the child dies early.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        // The pid is not meaningful after a failed spawn, and -1 keeps the destructor from
        // signalling some other process.
        pid_ = -1;
        ::close(out[0]);
        return;
    }

    // The line "velmor-scored listening on" names the bound port; one naming the admin port
    // may come before it.
    std::string line;
    const auto start = Clock::now();
    // Output can arrive in pieces, so it is gathered until the phrase is complete. Each poll lasts
    // at most 200 ms so that the 15 s limit is looked at even when the child says nothing.
    while (line.find("velmor-scored listening on ") == std::string::npos && msSince(start) < 15000) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) continue;
        char chunk[256];
        const ssize_t n = ::read(out[0], chunk, sizeof chunk);
        if (n <= 0) break;
        line.append(chunk, static_cast<std::size_t>(n));
    }
    // ... and the rest of that line.
    while (line.find('\n', line.find("velmor-scored listening on ")) == std::string::npos && msSince(start) < 15000) {
        // If the phrase never came, the search for the newline starts past the end and finds
        // nothing, so this loop too ends by end of file or by the same 15 s, counted from the
        // spawn.
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) continue;
        char chunk[256];
        const ssize_t n = ::read(out[0], chunk, sizeof chunk);
        if (n <= 0) break;
        line.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    std::istringstream lines(line);
    for (std::string one; std::getline(lines, one);) {
        const std::size_t colon = one.rfind(':');
        if (colon == std::string::npos) continue;
        // rfind with position 0 tests for a prefix, which keeps the admin line from being taken
        // for the main one.
        if (one.rfind("velmor-scored listening on ", 0) == 0) port_ = std::atoi(one.c_str() + colon + 1);
        if (one.rfind("velmor-scored admin listening on ", 0) == 0) adminPort_ = std::atoi(one.c_str() + colon + 1);
    }
}

// A child already reaped has pid_ at -1 and is left alone. One that outlasts SIGTERM by 5 s is
// killed and reaped, so no process or zombie outlives the test.
ScoredProcess::~ScoredProcess() {
    if (pid_ > 0 && stop(5000) == -1) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

ScoreServiceEndpoint ScoredProcess::endpoint() const {
    ScoreServiceEndpoint endpoint;
    endpoint.host = "127.0.0.1";
    // This is -1 when the service did not start, so started() is to be checked first.
    endpoint.port = port_;
    return endpoint;
}

// The answer -1 means either that there is no child or that it is still running; in the second
// case pid_ is kept and the call can be repeated. A timeout of 0 still looks at the child at least
// once.
int ScoredProcess::waitExit(int timeoutMs) {
    if (pid_ <= 0) return -1;
    const auto start = Clock::now();
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            // Once reaped, the pid may be given to another process, so it must not be signalled
            // again.
            pid_ = -1;
            // Death by a signal is told apart from an exit in the shell's way: SIGKILL, signal 9,
            // gives 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (msSince(start) > timeoutMs) return -1;
        ::usleep(20000);
    }
}

int ScoredProcess::stop(int timeoutMs) {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    return waitExit(timeoutMs);
}

// The wait has no time limit because SIGKILL cannot be caught or ignored.
void ScoredProcess::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

FakeService::FakeService(Behaviour behaviour) {
    // The socket listens before the thread starts, so a client may connect as soon as the
    // constructor returns and waits in the backlog until it is accepted.
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 4) != 0)
        throw std::runtime_error("fake service cannot listen");
    // Reads back the port the kernel chose for port 0.
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);

    // The thread fills request_ without a lock, so request() is to be read after join().
    thread_ = std::thread([this, behaviour = std::move(behaviour)] {
        pollfd p{listener_, POLLIN, 0};
        // Giving up after 15 s without a client bounds how long join() and the destructor can wait
        // here.
        if (::poll(&p, 1, 15000) <= 0) return;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        const auto start = Clock::now();
        // Whatever arrives in the same read as the empty line is recorded too. The behaviour also
        // runs when the client closes early or 10 s pass without a full header.
        while (request_.find("\r\n\r\n") == std::string::npos && msSince(start) < 10000) {
            pollfd q{fd, POLLIN, 0};
            if (::poll(&q, 1, 100) <= 0) continue;
            char chunk[4096];
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) break;
            request_.append(chunk, static_cast<std::size_t>(n));
        }
        // The behaviour borrows the descriptor and must not close it, since it is closed right
        // after.
        behaviour(fd);
        ::close(fd);
    });
}

FakeService::~FakeService() {
    // The thread polls listener_, so it must have ended before that descriptor is closed.
    join();
    ::close(listener_);
}

void FakeService::join() {
    if (thread_.joinable()) thread_.join();
}

ScoreServiceEndpoint FakeService::endpoint(int connectTimeoutMs, int totalTimeoutMs) const {
    ScoreServiceEndpoint endpoint;
    endpoint.host = "127.0.0.1";
    endpoint.port = port_;
    endpoint.connectTimeoutMs = connectTimeoutMs;
    endpoint.totalTimeoutMs = totalTimeoutMs;
    return endpoint;
}

namespace {

// Changes one bit and writes the other attributes back as they were. Opening for reading is enough
// for the ioctl, and is the only way to open a file that is already immutable.
bool setImmutable(const std::filesystem::path& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

} // namespace

ReadOnlySpell::ReadOnlySpell(std::vector<std::filesystem::path> paths) : paths_(std::move(paths)) {
    active_ = true;
    // setImmutable stands before the && so that later paths are still tried after one has failed.
    for (const auto& path : paths_) active_ = setImmutable(path, true) && active_;
}

// Clears the attribute on each path whether or not it took, and may be called again. It has to
// happen before the folder is removed, since immutable files cannot be deleted.
void ReadOnlySpell::end() {
    for (const auto& path : paths_) setImmutable(path, false);
    active_ = false;
}

void sendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; SIGPIPE would end the
        // whole test program.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

// What the peer still sends is read and dropped, because only then does its end of file show.
void waitForPeerClose(int fd, int timeoutMs) {
    const auto start = Clock::now();
    while (msSince(start) < timeoutMs) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        char chunk[256];
        if (::recv(fd, chunk, sizeof chunk, 0) <= 0) return;
    }
}

// Only prepares the socket: the reset goes out when FakeService closes the descriptor after the
// behaviour returns.
void resetConnection(int fd) {
    linger hard{1, 0}; // close with RST instead of FIN
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
}

int openFileCount() {
    int count = 0;
    // The iterator's own descriptor is counted as well, so only the difference between two calls
    // means something.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

bool raiseOpenFileLimit(int wanted) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    const rlim_t want = static_cast<rlim_t>(wanted);
    // The soft limit is only ever raised, and not beyond the hard limit: with 1024 soft and 4096
    // hard, wanting 8192 returns false and changes nothing.
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < want) {
        if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < want) return false;
        limit.rlim_cur = want;
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    }
    return true;
}

int connectFrom(const char* from, int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in local{};
    // The local port stays 0, so the kernel picks one; only the source address is fixed, which
    // lets one test appear as several clients.
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A missing file reads as empty, so fileShowing can wait for one that is not there yet.
    text << in.rdbuf();
    return text.str();
}

std::string rawExchange(int port, const std::string& request, const char* from) {
    const int fd = connectFrom(from ? from : "127.0.0.1", port);
    std::string reply;
    if (fd >= 0) {
        sendAll(fd, request);
        const auto start = Clock::now();
        // The reply ends when the service closes the connection; if it stays open, what came
        // within 10 s is returned.
        while (msSince(start) < 10000) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char chunk[4096];
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) break;
            reply.append(chunk, static_cast<std::size_t>(n));
        }
        ::close(fd);
    }
    return reply;
}

std::string rawGet(int port, const std::string& target) {
    return rawExchange(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
}

std::string signatureFor(const std::string& name, const std::string& score, const std::string& key) {
    // Name and score are joined without a separator, so ann with 100 is signed as ann100. Digits
    // already 60 or longer are not cut.
    std::string val = rc4Digits(name + score, key);
    while (val.size() < 60) val += '7';
    return val;
}

// The values are put in as they are, so a test that needs URL escapes writes them itself.
std::string submissionTarget(const std::string& name, const std::string& score, const std::string& val) {
    return scriptPath + "?modo=escritura&user=" + name + "&punt=" + score + "&val=" + val;
}

int statusOf(const std::string& reply) {
    // The prefix is 9 characters and the status 3 more, hence 12: "HTTP/1.1 503" gives 503.
    if (reply.rfind("HTTP/1.1 ", 0) != 0 || reply.size() < 12) return -1;
    return std::atoi(reply.c_str() + 9);
}

std::string metricsShowing(int adminPort, const std::vector<std::string>& lines) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        const std::string metrics =
            rawExchange(adminPort, "GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n");
        bool all = statusOf(metrics) == 200;
        // The newlines on both sides keep a count of 1 from matching a line that says 10.
        for (const std::string& line : lines) all = all && metrics.find("\n" + line + "\n") != std::string::npos;
        if (all || std::chrono::steady_clock::now() > until) return metrics;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::string fileShowing(const std::filesystem::path& path, const std::string& text) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        const std::string content = readFile(path);
        // Content is returned after the deadline too, so a failing test can print what was there.
        if (content.find(text) != std::string::npos || std::chrono::steady_clock::now() > until) return content;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::string sqliteValue(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    std::string value;
    // A failed query, no row and a NULL column all give an empty string; finalize accepts the null
    // statement that a failed prepare leaves.
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW &&
        sqlite3_column_text(statement, 0))
        value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    return value;
}

std::string sqliteError(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    // Several statements may be given, separated by semicolons; the run stops at the first that
    // fails.
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK) return {};
    std::string words = error ? error : sqlite3_errmsg(db);
    sqlite3_free(error);
    // An empty result means success, so a failure must not come back without words.
    return words.empty() ? "failed" : words;
}

} // namespace vc::testing
