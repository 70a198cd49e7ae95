// Replays a reader accepts but no player made, played headless: frames an hour long, frames of no
// time, every key held and pressed in every frame. The game's logic must take them to an end
// (a mismatch, or refused at the frame limit) without crashing or hanging.
#include "HeadlessGame.h"

#include "persist/BuildIdentity.h"
#include "persist/ReplayPlayback.h"

#include <gtest/gtest.h>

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
    const struct {
        const char* what;
        vc::Replay replay;
        std::uint32_t limit;
    } cases[] = {
        {"hour-long frames", made(2000, {vc::maxReplayFrameTime, 60, 0}), vc::defaultReplayFrameLimit},
        {"frames of no time", made(50'000, {0, 60, 0}), vc::defaultReplayFrameLimit},
        {"every key in every frame", made(20'000, {16, vc::maxReplayFrameRate, everyKey}), vc::defaultReplayFrameLimit},
        {"over the limit", made(5000, {16, 60, 0}), 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vc::ReplayLimits limits;
        limits.maxFrames = c.limit;
        const vc::ReplayOutcome outcome = vc::replayHeadless(c.replay, limits);
        EXPECT_FALSE(outcome.matched);
        EXPECT_FALSE(outcome.reason.empty());
        EXPECT_LE(outcome.frames, c.limit);
    }
}

} // namespace
