#pragma once
#include "persist/Replay.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vc::scored {

// How the game's own replay tool is run to check one replay: its path and the budget of the
// child process. The wall-clock deadline kills a child that sleeps or waits instead of
// computing, which the CPU limit would never catch.
constexpr int defaultVerifyCpuSeconds = 60; // a whole game takes a few seconds
constexpr std::size_t defaultVerifyMemoryMiB = 1024;
constexpr std::size_t defaultReplayQueue = 32;
// A check that waits rather than computes gets as long again as its CPU time, and a margin.
constexpr std::chrono::seconds verifyWallTime(int cpuSeconds) { return std::chrono::seconds(2 * cpuSeconds + 10); }

struct ReplayVerifierLimits {
    std::string path;
    int cpuSeconds = defaultVerifyCpuSeconds;
    std::size_t memoryBytes = defaultVerifyMemoryMiB * 1024 * 1024;
    std::chrono::seconds wallTime = verifyWallTime(defaultVerifyCpuSeconds);
    // A replay of more play than this (its frame times added up) is refused as endless without
    // being played; play, not frames, so a game checks the same at any frame rate. Two hours by
    // default: a whole game of five stages is well under one.
    std::uint32_t maxPlaySeconds = defaultReplayPlaySeconds;
};

// What "velmor-replay --verify -" said of a replay, or why it said nothing usable.
struct ReplayVerifierResult {
    // The tool ran and printed its whole report; verdict and the fields below hold it.
    bool reported = false;
    // Not reported because the tool could not be started at all (a setting to fix, not the
    // replay's fault).
    bool notStarted = false;
    std::string failure; // why not reported
    std::string verdict, reason, name, build;
    std::int64_t score = 0, stage = 0, kills = 0, frames = 0;
    std::string playtime;
    int exitCode = -1;
    double wallSeconds = 0;
    double cpuSeconds = 0; // the child's user and system time
};

// Runs "PATH --verify --max-playtime SECONDS -" as a child with the replay on its standard input:
// a fixed argument vector, no shell, no descriptor of the service but the three it is given, its
// CPU time and address space capped, and killed at the wall-clock deadline or when cancel becomes
// true.
ReplayVerifierResult runReplayVerifier(const ReplayVerifierLimits& limits, const std::string& replay,
                               const std::atomic<bool>& cancel);

// Reads the tool's report; false when any line is missing, repeated, unknown or malformed.
bool parseReplayReport(const std::string& text, ReplayVerifierResult& result);

} // namespace vc::scored
