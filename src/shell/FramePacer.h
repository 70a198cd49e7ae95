#pragma once
// Holds the frames to a steady rate on the monotonic clock, whatever the driver's vertical sync
// does: after a frame's work, waits until the next frame is due (a sleep, then a short spin for the
// last fraction of a millisecond, since a sleep wakes late by about that much).
#include <chrono>
#include <cstdint>

namespace vc {

using PacerClock = std::chrono::steady_clock;

// The frame cap the choice in the options stands for: the display's refresh rate when following
// the display (frameCapWhenRefreshUnknown when it cannot be read), 0 for unlimited.
int framesPerSecondCap(int frameCapChoice, int displayRefreshHz);

class FramePacer {
public:
    // When the frame that has just done its work may end, for a cap of `framesPerSecond` (0: at
    // once). Frames are due one period after the one before, so the rate holds on average; a frame
    // later than a whole period (a stall, a heavy moment) starts a new schedule instead of being
    // followed by a burst of unpaced frames.
    PacerClock::time_point nextDue(PacerClock::time_point now, int framesPerSecond);
    // Waits on the monotonic clock until nextDue(now, framesPerSecond).
    void waitForNextFrame(int framesPerSecond);

private:
    PacerClock::time_point due{};
    int dueRate = 0;  // the cap `due` was scheduled for; 0 when nothing is scheduled
};

// Sleeps, then spins, until `when`; returns at once when it has passed.
void waitUntil(PacerClock::time_point when);
// How much of a wait is spun rather than slept.
constexpr std::chrono::microseconds pacerSpin{300};

} // namespace vc
