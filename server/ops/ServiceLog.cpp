#include "ops/ServiceLog.h"

#include <unistd.h>

#include <cerrno>
#include <condition_variable>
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
    // Written once a second per thread: gmtime_r takes the time zone's lock, which every request
    // thread would otherwise queue on for each line.
    thread_local std::time_t written = -1;
    thread_local char when[32];
    const std::time_t now = std::time(nullptr);
    if (now != written) {
        std::tm utc{};
        gmtime_r(&now, &utc);
        std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &utc);
        written = now;
    }
    return when;
}

void logLine(const std::string& text) { writeLog(timestamp() + " " + text + "\n"); }

void writeLog(const std::string& lines) {
    static std::mutex mutex;
    static std::string pending; // lines waiting for the writer
    static std::string writing; // lines the writer has in hand
    static bool busy = false;
    static std::condition_variable taken;
    // A log that does not drain (a full pipe) holds its writers back, as a write per line would,
    // instead of filling memory.
    constexpr std::size_t mostPending = 1 << 20;
    {
        std::unique_lock<std::mutex> lock(mutex);
        taken.wait(lock, [] { return !busy || pending.size() < mostPending; });
        pending += lines;
        if (busy) return;
        busy = true;
    }
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            writing.clear();
            if (pending.empty()) {
                busy = false;
                return;
            }
            // Swapped, so both keep their room and a steady log allocates nothing.
            writing.swap(pending);
        }
        taken.notify_all();
        // Whole lines in one write, so they never interleave with another writer's.
        const char* at = writing.data();
        std::size_t left = writing.size();
        while (left > 0) {
            const ssize_t n = ::write(STDERR_FILENO, at, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break; // a log that cannot be written loses its lines, never a request
            at += n;
            left -= static_cast<std::size_t>(n);
        }
    }
}

} // namespace vc::scored
