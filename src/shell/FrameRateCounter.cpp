#include "shell/FrameRateCounter.h"

#include <chrono>

namespace vc {

void FrameRateCounter::countFrame(std::uint64_t nowMs) {
    if (!started) {
        // The first frame opens the first window: before it there is nothing to count from.
        started = true;
        windowStartMs = nowMs;
        framesInWindow = 0;
        return;
    }
    ++framesInWindow;
    const std::uint64_t elapsed = nowMs - windowStartMs;
    if (elapsed < frameRateWindowMs) return;
    // Rounded up, as the engine's count is, so that frames over 1 s still read 1.
    rate = static_cast<std::int32_t>((1000u * std::uint64_t{framesInWindow} + elapsed - 1) / elapsed);
    windowStartMs = nowMs;
    framesInWindow = 0;
}

std::uint64_t monotonicMs() {
    const auto sinceBoot = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceBoot).count());
}

} // namespace vc
