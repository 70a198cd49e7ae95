#include "replays/ReplayVerifier.h"

#include "scores/SubmissionCheck.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

extern char** environ;

namespace vc::scored {
namespace {

using Clock = std::chrono::steady_clock;

// The report is nine short lines; anything longer is not the tool talking.
constexpr std::size_t maxReport = 64 * 1024;
constexpr int childFiles = 64;

class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    void reset() { adopt(-1); }
    void adopt(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

bool makePipe(Descriptor& readEnd, Descriptor& writeEnd) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    readEnd.adopt(fds[0]);
    writeEnd.adopt(fds[1]);
    return true;
}

bool writeAll(int fd, const std::string& bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + sent, bytes.size() - sent);
        if (n < 0 && errno != EINTR) return false;
        if (n > 0) sent += static_cast<std::size_t>(n);
    }
    return true;
}

void setLimit(int resource, rlim_t value) {
    const rlimit limit{value, value};
    ::setrlimit(resource, &limit);
}

// In the child between fork and exec: async-signal-safe calls only. Descriptor 3 carries errno
// back when the exec fails; it closes by itself when the exec succeeds.
[[noreturn]] void becomeTool(int input, int output, int quiet, int execReport, char** argv, char** envp,
                             const ReplayVerifierLimits& limits) {
    ::setpgid(0, 0); // one group, so a deadline kills whatever the tool may have started
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr); // the service blocks its stop signals
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &byDefault, nullptr);
    if (::dup2(input, 0) < 0 || ::dup2(output, 1) < 0 || ::dup2(quiet, 2) < 0) ::_exit(127);
    if (execReport != 3 && ::dup3(execReport, 3, O_CLOEXEC) < 0) ::_exit(127);
    // The listening sockets and the database must not reach the tool, whatever their flags.
    if (::syscall(SYS_close_range, 4u, ~0u, 0u) != 0)
        for (int fd = 4; fd < 65536; ++fd) ::close(fd);
    setLimit(RLIMIT_CPU, static_cast<rlim_t>(limits.cpuSeconds));
    setLimit(RLIMIT_AS, static_cast<rlim_t>(limits.memoryBytes));
    setLimit(RLIMIT_FSIZE, 0); // it reads a replay and prints a report; it writes no files
    setLimit(RLIMIT_CORE, 0);
    setLimit(RLIMIT_NOFILE, childFiles);
    ::execve(argv[0], argv, envp);
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(3, &error, sizeof error);
    ::_exit(127);
}

void killGroup(pid_t pid) {
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
}

// The exit code the tool gives with each verdict.
int exitCodeOf(const std::string& verdict) {
    return verdict == "verified" ? 0 : verdict == "refused" ? 2 : verdict == "other-build" ? 3 : 4;
}

bool plainLine(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

} // namespace

bool parseReplayReport(const std::string& text, ReplayVerifierResult& result) {
    static const char* const keys[] = {"verdict", "reason", "name",     "score", "stage",
                                       "kills",   "frames", "playtime", "build"};
    std::string_view rest(text);
    for (const char* key : keys) {
        const std::size_t end = rest.find('\n');
        if (end == std::string_view::npos) return false;
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        const std::size_t keyLength = std::strlen(key);
        if (line.substr(0, keyLength) != key) return false;
        line.remove_prefix(keyLength);
        // An empty value may come without its space ("reason" with no reason).
        if (!line.empty()) {
            if (line[0] != ' ') return false;
            line.remove_prefix(1);
        }
        if (!plainLine(line)) return false;
        const std::string_view k(key);
        if (k == "verdict") {
            if (line != "verified" && line != "mismatch" && line != "other-build" && line != "refused") return false;
            result.verdict = line;
        } else if (k == "reason") {
            result.reason = line;
        } else if (k == "name") {
            result.name = line;
        } else if (k == "build") {
            result.build = line;
        } else if (k == "playtime") {
            if (line.empty() || line.find_first_not_of("0123456789.") != std::string_view::npos) return false;
            result.playtime = line;
        } else {
            std::int64_t value = 0;
            if (!parseWhole(line, 0, INT64_MAX, value)) return false;
            (k == "score" ? result.score : k == "stage" ? result.stage : k == "kills" ? result.kills : result.frames) =
                value;
        }
    }
    return rest.empty();
}

ReplayVerifierResult runReplayVerifier(const ReplayVerifierLimits& limits, const std::string& replay,
                               const std::atomic<bool>& cancel) {
    ReplayVerifierResult result;
    const auto start = Clock::now();
    const auto deadline = start + limits.wallTime;

    // The replay is a file in memory, read from its start: nothing to feed while the tool runs.
    Descriptor input(::memfd_create("replay", MFD_CLOEXEC)), outputRead, outputWrite, execRead, execWrite;
    Descriptor quiet(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    if (input.get() < 0 || !writeAll(input.get(), replay) || ::lseek(input.get(), 0, SEEK_SET) != 0 ||
        !makePipe(outputRead, outputWrite) || !makePipe(execRead, execWrite) || quiet.get() < 0) {
        result.notStarted = true;
        result.failure = std::string("no input or pipes for the replay tool: ") + std::strerror(errno);
        return result;
    }

    // Everything the child needs is made before the fork: after it, no allocation.
    std::string path = limits.path, verify = "--verify", playLimit = "--max-playtime",
                maxPlay = std::to_string(limits.maxPlaySeconds), fromInput = "-";
    char* argv[] = {path.data(), verify.data(), playLimit.data(), maxPlay.data(), fromInput.data(), nullptr};
    // The service's environment, but never its key.
    std::vector<char*> envp;
    for (char** variable = environ; *variable; ++variable)
        if (std::strncmp(*variable, "VELMOR_SUBMISSION_KEY=", 22) != 0) envp.push_back(*variable);
    envp.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0) {
        result.notStarted = true;
        result.failure = std::string("cannot start the replay tool: ") + std::strerror(errno);
        return result;
    }
    if (pid == 0)
        becomeTool(input.get(), outputWrite.get(), quiet.get(), execWrite.get(), argv, envp.data(), limits);

    input.reset();
    outputWrite.reset();
    execWrite.reset();
    quiet.reset();
    ::fcntl(outputRead.get(), F_SETFL, O_NONBLOCK);

    // Its exit shows as a readable descriptor, so the report and the exit are awaited together.
    Descriptor exit(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    std::string report;
    bool outputOpen = true;
    int status = 0;
    rusage usage{};
    if (exit.get() < 0) {
        result.notStarted = true; // the service's own fault, not the replay's
        result.failure = std::string("cannot watch the replay tool: ") + std::strerror(errno);
    }
    while (result.failure.empty()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (cancel) {
            result.failure = "the service is stopping";
        } else if (left <= 0) {
            result.failure = "the replay tool took more than " + std::to_string(limits.wallTime.count()) + " s";
        } else {
            // A short wait, so a stop is noticed soon.
            pollfd watched[] = {{exit.get(), POLLIN, 0}, {outputOpen ? outputRead.get() : -1, POLLIN, 0}};
            if (::poll(watched, 2, static_cast<int>(std::min<long long>(left, 100))) < 0 && errno != EINTR) {
                result.failure = std::string("waiting for the replay tool: ") + std::strerror(errno);
                break;
            }
            // Drained before the exit is looked at: what it printed before exiting is all in.
            char chunk[4096];
            ssize_t n = -1;
            while (outputOpen && report.size() <= maxReport && (n = ::read(outputRead.get(), chunk, sizeof chunk)) > 0)
                report.append(chunk, static_cast<std::size_t>(n));
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) outputOpen = false;
            if (report.size() > maxReport) result.failure = "the replay tool printed more than a report";
            // Reaped only once its group has been killed, so no process it started outlives it.
            else if (watched[0].revents & POLLIN) break;
        }
    }
    killGroup(pid);
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    result.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;

    int execError = 0;
    if (::read(execRead.get(), &execError, sizeof execError) == static_cast<ssize_t>(sizeof execError)) {
        result.notStarted = true;
        result.failure = "cannot run the replay tool " + limits.path + ": " + std::strerror(execError);
        return result;
    }
    if (!result.failure.empty()) return result;
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        result.failure = signal == SIGXCPU || (signal == SIGKILL && result.cpuSeconds >= limits.cpuSeconds - 1)
                             ? "the replay tool used more than " + std::to_string(limits.cpuSeconds) + " s of CPU time"
                             : "the replay tool was ended by signal " + std::to_string(signal);
        return result;
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (!parseReplayReport(report, result) || exitCodeOf(result.verdict) != result.exitCode) {
        result.failure = "the replay tool exited with " + std::to_string(result.exitCode) + " and no report";
        // Its first line tells the operator what it printed instead.
        if (!report.empty()) result.failure += ", but: " + report.substr(0, std::min<std::size_t>(report.find('\n'), 80));
        return result;
    }
    result.reported = true;
    return result;
}

} // namespace vc::scored
