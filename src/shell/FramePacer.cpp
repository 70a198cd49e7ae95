#include "shell/FramePacer.h"

#include "persist/PlayerOptions.h"

#include <cerrno>
#include <ctime>

namespace vc {

namespace {

// Choices the options cannot hold are read as following the display; one faster than this is
// no cap anyone asked for.
constexpr int slowestCap = 10;
constexpr int fastestCap = 1000;

} // namespace

int framesPerSecondCap(int frameCapChoice, int displayRefreshHz) {
    if (frameCapChoice == frameCapUnlimited) return 0;
    if (frameCapChoice >= slowestCap && frameCapChoice <= fastestCap) return frameCapChoice;
    if (displayRefreshHz >= slowestCap && displayRefreshHz <= fastestCap) return displayRefreshHz;
    return frameCapWhenRefreshUnknown;
}

PacerClock::time_point FramePacer::nextDue(PacerClock::time_point now, int framesPerSecond) {
    if (framesPerSecond <= 0) {
        dueRate = 0;
        return now;
    }
    const auto period = std::chrono::duration_cast<PacerClock::duration>(std::chrono::nanoseconds(1'000'000'000)) /
                        framesPerSecond;
    const PacerClock::time_point target = due + period;
    if (dueRate != framesPerSecond || now >= target + period) {
        // The first frame, a new cap, or a frame a whole period late: this one ends now, and the
        // schedule starts from it.
        due = now;
        dueRate = framesPerSecond;
        return now;
    }
    // Late by less than a period: it ends now, and the next one keeps the schedule.
    due = target;
    return target < now ? now : target;
}

void FramePacer::waitForNextFrame(int framesPerSecond) { waitUntil(nextDue(PacerClock::now(), framesPerSecond)); }

void waitUntil(PacerClock::time_point when) {
    const PacerClock::time_point wakeAt = when - pacerSpin;
    if (PacerClock::now() < wakeAt) {
        // steady_clock is CLOCK_MONOTONIC: an absolute sleep on it is not shortened by signals
        // (it is taken up again) nor moved by a step of the wall clock.
        const auto sinceEpoch = std::chrono::duration_cast<std::chrono::nanoseconds>(wakeAt.time_since_epoch()).count();
        timespec at{};
        at.tv_sec = static_cast<time_t>(sinceEpoch / 1'000'000'000);
        at.tv_nsec = static_cast<long>(sinceEpoch % 1'000'000'000);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
        }
    }
    while (PacerClock::now() < when) {
    }
}

} // namespace vc
