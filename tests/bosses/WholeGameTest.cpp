// A whole game as a player wins it: started from the menu, the fire held all the way, the hull
// kept full, through all five stages and their three bosses into the game-over screen.
#include "HeadlessGame.h"

#include "math/MathLib.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

namespace {

constexpr int frameMs = 16;
// Far more than a won game needs (about 15 minutes of play), so a boss that cannot be beaten
// fails the test instead of hanging it.
constexpr int gameTimeLimitMs = 40 * 60 * 1000;

TEST(WholeGame, FromTheMenuThroughFiveStagesAndThreeBossesIntoGameOver) {
    vc::clearRandomQueueForTest();
    vc::seedRandom(2024);
    vctest::HeadlessGame game{vctest::GameStart{}};
    vc::World& w = game.world();
    const auto wallStart = std::chrono::steady_clock::now();

    game.frames(130, frameMs); // the menu fades in
    game.tap(vc::KeyX);        // start
    game.frame(frameMs);
    game.keyDown(vc::KeyX);    // and keep firing

    bool bossDestroyed[vc::stageCount + 1] = {};
    int stagesEntered = 0;
    std::uint8_t lastStage = 0;
    int spent = 0;
    while (w.gameState != vc::GameState::GameOver && spent < gameTimeLimitMs) {
        w.health = 100;
        game.frame(frameMs);
        spent += frameMs;
        if (w.gameState == vc::GameState::Play && w.stage != lastStage) {
            lastStage = w.stage;
            ++stagesEntered;
        }
        if (w.bossPhase == 6) bossDestroyed[w.stage] = true;
    }

    EXPECT_EQ(w.gameState, vc::GameState::GameOver) << "after " << spent / 1000 << " s on stage " << int(lastStage);
    EXPECT_EQ(stagesEntered, 5);
    EXPECT_EQ(lastStage, 5);
    for (int stage : {1, 3, 5}) {
        SCOPED_TRACE(stage);
        EXPECT_TRUE(bossDestroyed[stage]);
    }
    EXPECT_EQ(w.statBeatenGame, 1);
    const double wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::printf("won in %.0f s of play, %.1f s of wall time\n", spent / 1000.0, wallSeconds);
}

} // namespace
