// A game recorded by the game's own frame plays again to the same end.
#include "HeadlessGame.h"

#include "math/MathLib.h"
#include "persist/BuildIdentity.h"
#include "persist/ReplayPlayback.h"
#include "persist/ReplayRecorder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr int frameMs = 16;

// From the menu into stage 1, a few seconds of flying and firing, then Escape: the ship goes down
// and the game ends; the replay saved after the name entry plays to the same end.
TEST(RecordedGame, ShortGameGivenUpPlaysAgainToTheSameEnd) {
    vc::clearRandomQueueForTest();
    vc::seedRandom(77);
    vctest::HeadlessGame game{vctest::GameStart{}};
    vc::ReplayRecorder recorder;
    vc::World& w = game.world();
    w.replayRecorder = &recorder;

    game.frames(130, frameMs);
    game.tap(vc::KeyX);
    game.frame(frameMs);
    while (w.gameState != vc::GameState::Play) game.frame(frameMs);
    game.keyDown(vc::KeyX);
    game.keyDown(vc::KeyLeft);
    game.frames(200, frameMs);
    game.keyUp(vc::KeyLeft);
    game.frames(100, 17);
    game.tap(vc::KeyEscape);
    for (int i = 0; i < 2000 && w.gameState != vc::GameState::GameOver; ++i) game.frame(frameMs);
    ASSERT_EQ(w.gameState, vc::GameState::GameOver);
    game.keyUp(vc::KeyX);
    const std::int32_t score = static_cast<std::int32_t>(w.score);

    std::strcpy(w.playerName, "tester");
    recorder.saveGame(w);
    const std::vector<std::uint8_t>& bytes = recorder.lastReplayBytes();
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(vctest::readFileBytes(game.dir().file(vc::lastReplayFileName)),
              std::string(bytes.begin(), bytes.end()));

    vc::Replay replay;
    std::string reason;
    ASSERT_TRUE(vc::decodeReplay(bytes.data(), bytes.size(), replay, reason)) << reason;
    EXPECT_EQ(replay.name, "tester");
    EXPECT_EQ(replay.build, vc::buildIdentity());
    EXPECT_EQ(replay.score, score);
    EXPECT_EQ(replay.stage, 1u);

    const vc::ReplayOutcome outcome = vc::replayHeadless(replay, vc::ReplayLimits{});
    EXPECT_TRUE(outcome.played) << outcome.reason;
    EXPECT_TRUE(outcome.matched) << outcome.reason;
    EXPECT_EQ(outcome.score, score);
    EXPECT_EQ(outcome.frames, replay.frames.size());
}

} // namespace
