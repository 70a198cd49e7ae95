// The frame cap: which cap a choice stands for, and when each frame is due, on chosen clock
// readings (the waits themselves are measured by the benchmark, never timed here).
#include "persist/PlayerOptions.h"
#include "shell/FramePacer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

using std::chrono::microseconds;
using vc::PacerClock;

TEST(FramePacer, TheCapIsThePlayersChoiceOrTheDisplaysRate) {
    const struct {
        const char* what;
        int choice, refresh, cap;
    } cases[] = {
        {"follows a 144 Hz display", vc::frameCapFollowDisplay, 144, 144},
        {"follows a 60 Hz display", vc::frameCapFollowDisplay, 60, 60},
        {"display unknown (Xvfb)", vc::frameCapFollowDisplay, 0, vc::frameCapWhenRefreshUnknown},
        {"unlimited", vc::frameCapUnlimited, 60, 0},
        {"30 on a 144 Hz display", 30, 144, 30},
        {"240 on a 60 Hz display", 240, 60, 240},
        {"a choice no options file may hold", 7, 75, 75},
        {"another one, display unknown", -5, 0, vc::frameCapWhenRefreshUnknown},
        {"a display rate nobody has", vc::frameCapFollowDisplay, 100'000, vc::frameCapWhenRefreshUnknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(vc::framesPerSecondCap(c.choice, c.refresh), c.cap);
    }
}

// Each step: the clock when a frame's work is done, the cap, and when that frame may end.
struct Step {
    long long doneUs;
    int cap;
    long long dueUs;
};

TEST(FramePacer, FramesAreDueOnePeriodApartAndALateOneStartsAfresh) {
    const long long period60 = 16'666, period30 = 33'333;
    const struct {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"frames shorter than the period",
         {{0, 60, 0}, {3'000, 60, period60}, {period60 + 4'000, 60, 2 * period60}, {2 * period60 + 1, 60, 3 * period60}}},
        // Late by less than a period: it ends at once and the next one keeps the schedule, so the
        // rate holds on average.
        {"one frame a little late",
         {{0, 60, 0}, {period60 + 5'000, 60, period60 + 5'000}, {period60 + 6'000, 60, 2 * period60}}},
        // A stall (a heavy moment, a hitch): no burst of frames to catch up, a new schedule.
        {"a stall",
         {{0, 60, 0}, {5'000'000, 60, 5'000'000}, {5'001'000, 60, 5'000'000 + period60}}},
        {"the cap changed", {{0, 60, 0}, {2'000, 30, 2'000}, {3'000, 30, 2'000 + period30}}},
        {"unlimited", {{0, 60, 0}, {1'000, 0, 1'000}, {1'500, 0, 1'500}, {2'000, 60, 2'000}, {3'000, 60, 2'000 + period60}}},
    };
    const PacerClock::time_point origin = PacerClock::now();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vc::FramePacer pacer;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& s = c.steps[i];
            const PacerClock::time_point due = pacer.nextDue(origin + microseconds(s.doneUs), s.cap);
            // Periods are whole nanoseconds: a microsecond of rounding over a few frames.
            EXPECT_NEAR(static_cast<double>(std::chrono::duration_cast<microseconds>(due - origin).count()),
                        static_cast<double>(s.dueUs), 1.0);
        }
    }
}

TEST(FramePacer, AWaitNeverEndsBeforeItsTime) {
    for (const microseconds wait : {microseconds(0), microseconds(100), microseconds(2'500)}) {
        const PacerClock::time_point until = PacerClock::now() + wait;
        vc::waitUntil(until);
        EXPECT_GE(PacerClock::now(), until);
    }
}

} // namespace
