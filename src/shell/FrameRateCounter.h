#pragma once
// The frame-rate reading (world.frameRate: background traffic decides on it, the caption shows
// it), counted on the monotonic clock: the engine's own count runs on the wall clock, and a step
// of that clock reads as one frame in a very long second.
#include <cstdint>

namespace vc {

class FrameRateCounter {
public:
    // Frames per second over the last whole counting window, rounded up; 60 until one is whole.
    std::int32_t reading() const { return rate; }
    // Counts a frame shown at `nowMs` on the monotonic clock.
    void countFrame(std::uint64_t nowMs);

private:
    std::int32_t rate = 60;
    std::uint64_t windowStartMs = 0;
    std::uint32_t framesInWindow = 0;
    bool started = false;
};

// How long a counting window runs before its frames become the reading.
constexpr std::uint64_t frameRateWindowMs = 1500;

// Milliseconds on the monotonic clock.
std::uint64_t monotonicMs();

} // namespace vc
