// Replays a reader accepts but no player made, played headless: frames hours or weeks long, frames
// of no time, every key held and pressed in every frame. The game's logic must take them to an end
// (a mismatch, or refused for more play than the limit) without crashing or hanging.
#include "HeadlessGame.h"

#include "persist/BuildIdentity.h"
#include "persist/ReplayPlayback.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

vc::Replay made(std::size_t count, vc::ReplayFrame frame) {
    vc::Replay r;
    r.build = vc::buildIdentity();
    r.randomState = 12345;
    r.score = 1'000'000;
    r.stage = 5;
    r.frames.assign(count, frame);
    return r;
}

TEST(ExtremeReplay, ImpossibleInputsEndInAVerdict) {
    vctest::GameWorkingDir gameFolder;  // the levels and meshes the logic loads
    const std::uint16_t everyKey = (1u << (2 * vc::replayKeyCount)) - 1;
    const std::int64_t hourMs = 3'600'000;
    const std::int64_t twoHours = 2 * hourMs;
    const std::int64_t noLimit = std::numeric_limits<std::int64_t>::max();
    const struct {
        const char* what;
        vc::Replay replay;
        std::int64_t limitMs;
        bool played;
    } cases[] = {
        {"frames an hour long", made(50, {3'600'001, 60, 0}), 51 * hourMs, true},
        {"the longest frames a replay holds", made(3, {vc::maxReplayFrameTime, 60, 0}), noLimit, true},
        {"frames of no time", made(50'000, {0, 60, 0}), twoHours, true},
        {"every key in every frame", made(20'000, {16, vc::maxReplayFrameRate, everyKey}), twoHours, true},
        {"more play than the limit", made(5000, {16, 60, 0}), 1000, false},
        {"hour-long frames over two hours", made(3, {3'600'000, 60, 0}), twoHours, false},
        {"more frames than any machine draws in their play", made(200'000, {0, 60, 0}), twoHours, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vc::ReplayLimits limits;
        limits.maxPlayTimeMs = c.limitMs;
        const vc::ReplayOutcome outcome = vc::replayHeadless(c.replay, limits);
        EXPECT_EQ(outcome.played, c.played) << outcome.reason;
        EXPECT_FALSE(outcome.matched);
        EXPECT_FALSE(outcome.reason.empty());
        if (!c.played) {
            EXPECT_EQ(outcome.frames, 0u) << "refused before a frame is played";
        }
    }
}

} // namespace
