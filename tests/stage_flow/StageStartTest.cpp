#include "StageFlowFixture.h"

#include "stage/StageStart.h"

#include <gtest/gtest.h>

namespace {

using stageflow::alphaOf;

TEST(StageStart, FirstPlayFrameSetsUpTheGameAndStartsTheFadeIn) {
    vctest::HeadlessGame game;
    vc::World& w = game.world();
    // Left over from an earlier game: charge, power, a boss bar and hidden pool nodes.
    w.powerCharge = 37;
    w.powerTime = 50;
    w.bossPhase = 6;
    w.bossHealth = 0;
    w.bossBarFade = 200;
    w.stageClear = true;
    w.battleship->setVisible(true);
    vc::nodeOf(w, w.bullets[3])->setVisible(false);
    vc::nodeOf(w, w.explosions[14])->setVisible(false);
    vc::nodeOf(w, w.pickups[0])->setVisible(false);

    stageflow::enterPlay(game);
    game.frame(16);

    EXPECT_EQ(alphaOf(w.weaponImage), 255u);
    EXPECT_TRUE(w.skyBox[0]->isVisible());
    EXPECT_FALSE(w.skyBox[1]->isVisible());
    EXPECT_TRUE(w.playerShip->isVisible());
    EXPECT_TRUE(w.playerExhaust->isVisible());
    EXPECT_TRUE(w.playerBurst->isVisible());
    EXPECT_EQ(w.powerCharge, 0);
    EXPECT_EQ(w.powerTime, 0);
    EXPECT_EQ(w.bossPhase, 0);
    EXPECT_EQ(w.bossHealth, 100);
    EXPECT_EQ(w.bossBarFade, 0);
    EXPECT_FALSE(w.stageClear);
    EXPECT_FALSE(w.battleship->isVisible());
    EXPECT_TRUE(vc::nodeOf(w, w.bullets[3])->isVisible());
    EXPECT_TRUE(vc::nodeOf(w, w.explosions[14])->isVisible());
    EXPECT_TRUE(vc::nodeOf(w, w.pickups[0])->isVisible());
    // The fade-in starts in the same frame, so the set-up runs once per game.
    EXPECT_DOUBLE_EQ(w.fade, 127 - 1.0);
    EXPECT_DOUBLE_EQ(w.progress, 5.0 - 16 * 0.00625);

    w.powerCharge = 5;
    game.frame(16);
    EXPECT_EQ(w.powerCharge, 5);
    EXPECT_DOUBLE_EQ(w.fade, 127 - 2.0);
}

TEST(StageStart, MenuHandsOverUnderABlackScreenAndTheStageFadesIn) {
    vctest::HeadlessGame game;
    vc::World& w = game.world();
    stageflow::useOwnLevels(game);
    game.frames(130, 16); // the menu fades in
    game.tap(vc::KeyX);
    int frames = 0;
    // The bound of 300 frames ends the loop if the menu never leaves, and the assertion below then
    // reports it.
    while (w.gameState == vc::GameState::Menu && frames < 300) {
        game.frame(16);
        ++frames;
    }
    ASSERT_EQ(w.gameState, vc::GameState::Play);
    EXPECT_EQ(w.fade, 127);
    EXPECT_EQ(w.levelCount, 1);
    EXPECT_FALSE(w.playerShip->isVisible()); // nothing of the stage before its first frame

    game.frame(16);
    EXPECT_TRUE(w.playerShip->isVisible());
    EXPECT_TRUE(w.skyBox[0]->isVisible());
    EXPECT_EQ(alphaOf(w.weaponImage), 255u);
    EXPECT_DOUBLE_EQ(w.fade, 126);
    // The fade stands at 126, so 126 frames bring it to 0 and the last one checks that it stays
    // there.
    game.frames(127, 16);
    EXPECT_EQ(w.fade, 0);
    EXPECT_EQ(w.gameState, vc::GameState::Play);
}

TEST(StageStart, FrameWithoutTimeMovesNothing) {
    vctest::HeadlessGame game;
    vc::World& w = game.world();
    stageflow::enterPlay(game);
    // With a key held, a movement that ignores the frame time would show in the ship's position.
    game.keyDown(vc::KeyLeft);
    game.frame(0);
    EXPECT_EQ(w.fade, 127);
    EXPECT_EQ(w.progress, 5.0);
    EXPECT_EQ(w.score, 0);
    EXPECT_EQ(w.playerShip->getPosition(), irr::core::vector3df(0, -2, -2));
}

} // namespace

namespace {

// A game played for a while, given up, and a new one started from the menu: the new game's
// values are those of a world just made, whatever the last one left in the pools, the bosses'
// values and the stage flow; only the random generator goes on.
TEST(StageStart, NewGameLeavesNothingOfTheLastGameBehind) {
    vctest::HeadlessGame game;
    vc::World& w = game.world();
    stageflow::enterPlay(game);
    game.keyDown(vc::KeyX);
    game.keyDown(vc::KeyLeft);
    game.frames(900, 16);
    game.keyUp(vc::KeyLeft);
    w.bossPhase = 3;
    w.bossGlowSlot = 4;
    w.paused = false;
    game.tap(vc::KeyEscape);
    game.frames(5, 16);
    game.keyUp(vc::KeyX);

    const vc::GamePlay fresh = vc::newGamePlay(w.randomGenerator);
    ASSERT_FALSE(vc::sameGamePlay(w, fresh)) << "the game left nothing to clear";
    vc::resetForNewGame(w);
    EXPECT_TRUE(vc::sameGamePlay(w, fresh));
    EXPECT_EQ(w.randomGenerator.state, fresh.randomGenerator.state);
}

} // namespace
