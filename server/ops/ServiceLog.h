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

// Writes whole lines (each ending in a newline) to stderr. A write of its own per line would have
// every request thread queue on the log file's lock in the kernel; here a thread that finds a write
// going on leaves its lines to that writer, which writes all that came meanwhile in one go before
// it returns. Nothing waits for a timer: a line is out as soon as the write before it is.
void writeLog(const std::string& lines);

} // namespace vc::scored
