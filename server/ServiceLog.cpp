#include "ServiceLog.h"

#include <cstdio>
#include <ctime>

namespace vc::scored {

std::string forLog(const std::string& text, std::size_t limit) {
    std::string out;
    for (char c : text.substr(0, limit)) out += (c >= 0x21 && c <= 0x7e) ? c : '?';
    return out;
}

std::string timestamp() {
    char when[32];
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return when;
}

void logLine(const std::string& text) {
    // One write per line, so lines from request threads do not interleave.
    std::fputs((timestamp() + " " + text + "\n").c_str(), stderr);
}

} // namespace vc::scored
