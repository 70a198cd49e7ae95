#pragma once
#include <cstddef>
#include <string>

namespace vc::scored {

// The service's log: one line per event on stderr, each starting with the UTC time.

// Printable and short, so a hostile name cannot forge log lines.
std::string forLog(const std::string& text, std::size_t limit = 24);

std::string timestamp();

// Writes timestamp, a space and text as one line.
void logLine(const std::string& text);

// Writes whole lines (each ending in a newline) to stderr in one go.
void writeLog(const std::string& lines);

} // namespace vc::scored
