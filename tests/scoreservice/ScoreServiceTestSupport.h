#pragma once
#include "persist/ScoreProtocol.h"
#include "persist/ScoreService.h"

#include <sys/types.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;

namespace vc::testing {

// The protocol's words, as the tests send them and look for them in replies.
inline const std::string scriptPath{scoreScriptPath};
inline const std::string acceptedWord{scoreAcceptedWord};

// A fresh directory under /tmp, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// velmor-scored as a child process on a free loopback port.
class ScoredProcess {
public:
    // Starts the service on 127.0.0.1:0 with the given database; extra arguments go after.
    // key empty: no VELMOR_SUBMISSION_KEY in its environment.
    ScoredProcess(const std::filesystem::path& database, const std::filesystem::path& logFile,
                  const std::string& key, std::vector<std::string> extraArguments = {});
    ~ScoredProcess();

    bool started() const { return port_ > 0; }
    int port() const { return port_; }
    // The operator interface's port, when --admin-listen was given; -1 otherwise.
    int adminPort() const { return adminPort_; }
    ScoreServiceEndpoint endpoint() const;
    // SIGTERM, then the exit status (or -1 when it did not end within the time).
    int stop(int timeoutMs = 10000);
    // Waits for it to end on its own; the exit status or -1.
    int waitExit(int timeoutMs);
    // SIGKILL, as a crash or a power cut would end it.
    void kill();

private:
    pid_t pid_ = -1;
    int port_ = -1;
    int adminPort_ = -1;
};

// A bare listening socket on 127.0.0.1 that takes one connection, records the request (up to its
// empty line), then hands the connection to behaviour and closes it.
class FakeService {
public:
    using Behaviour = std::function<void(int fd)>;
    explicit FakeService(Behaviour behaviour);
    ~FakeService();

    int port() const { return port_; }
    ScoreServiceEndpoint endpoint(int connectTimeoutMs = 3000, int totalTimeoutMs = 5000) const;
    // Waits until the connection has been handled and closed.
    void join();
    std::string request() const { return request_; }

private:
    int listener_ = -1;
    int port_ = -1;
    std::string request_;
    std::thread thread_;
};

// Makes files unwritable even for root (the immutable attribute) until it ends. Works only for
// root on a file system with the attribute; active() says whether it took.
class ReadOnlySpell {
public:
    explicit ReadOnlySpell(std::vector<std::filesystem::path> paths);
    ~ReadOnlySpell() { end(); }
    bool active() const { return active_; }
    void end();

private:
    std::vector<std::filesystem::path> paths_;
    bool active_ = false;
};

// Behaviours of FakeService.
void sendAll(int fd, const std::string& bytes);
void waitForPeerClose(int fd, int timeoutMs);
void resetConnection(int fd);

int openFileCount();
// Raises this process's soft limit on open files to at least `wanted`; false when it cannot.
bool raiseOpenFileLimit(int wanted);
// A connection to 127.0.0.1:port from the local address `from` (any of 127.0.0.0/8); -1 on failure.
int connectFrom(const char* from, int port);
std::string readFile(const std::filesystem::path& path);
// The first column of the first row of one query on an SQLite connection, as text; empty when
// there is none.
std::string sqliteValue(sqlite3* db, const char* sql);
// Runs statements on an SQLite connection; SQLite's words when they fail, else empty.
std::string sqliteError(sqlite3* db, const std::string& sql);

// One hand-made request on its own connection (from the local address `from`, 127.0.0.1 when
// null); the whole reply as the service sent it.
std::string rawExchange(int port, const std::string& request, const char* from = nullptr);
std::string rawGet(int port, const std::string& target);
// The game's signature of name + score under key, with fixed padding.
std::string signatureFor(const std::string& name, const std::string& score, const std::string& key);
std::string submissionTarget(const std::string& name, const std::string& score, const std::string& val);
int statusOf(const std::string& reply);

// The admin interface's /metrics once it shows every one of lines (whole lines), or as it was
// when a generous deadline passed. The service counts a request after its reply has gone, and
// replay checks on a thread of their own, so a count is waited for, never read at once.
std::string metricsShowing(int adminPort, const std::vector<std::string>& lines);
// The file once it holds text, or as it was when a generous deadline passed: for the lines a
// service writes after the client has seen its side (a request's line, a connection let go).
std::string fileShowing(const std::filesystem::path& path, const std::string& text);

} // namespace vc::testing
