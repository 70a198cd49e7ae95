#include "ops/ServiceLog.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <ctime>

namespace vc::scored {

std::string forLog(const std::string& text, std::size_t limit) {
    std::string out(text, 0, limit);
    for (char& c : out)
        if (c < 0x21 || c > 0x7e) c = '?';
    return out;
}

std::string timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return when;
}

void logLine(const std::string& text) { writeLog(timestamp() + " " + text + "\n"); }

void writeLog(const std::string& lines) {
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    // Whole lines in one write, so they never interleave with another writer's.
    const char* at = lines.data();
    std::size_t left = lines.size();
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, at, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break; // a log that cannot be written loses its lines, never a request
        at += n;
        left -= static_cast<std::size_t>(n);
    }
}

} // namespace vc::scored
