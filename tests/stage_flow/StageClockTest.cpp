#include "StageFlowFixture.h"

#include "bosses/StageProgress.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using stageflow::alphaOf;

// 20 ms frames move the stage clock by exactly 0.125 and every fade by 1.25.
constexpr int frameMs = 20;

class StageClock : public ::testing::Test {
protected:
    StageClock() {
        stageflow::useOwnLevels(game);
        stageflow::enterPlay(game);
    }

    // The ship is kept whole: these tests are about the clock, not about fights.
    void frame() {
        game.world().health = 100;
        game.frame(frameMs);
        ++frames;
    }
    void runTo(int frameNumber) {
        while (frames < frameNumber) frame();
    }

    vctest::HeadlessGame game;
    vc::World& w = game.world();
    int frames = 0;
};

TEST_F(StageClock, BannerBeginsAfterPointEightSecondsAndIsGoneBeforeFive) {
    runTo(41); // 820 ms: the clock has only just passed 0
    EXPECT_EQ(w.bannerFade, 0);
    EXPECT_EQ(alphaOf(w.stageImage[0]), 0u);
    frame();
    EXPECT_DOUBLE_EQ(w.bannerFade, 1.25);
    EXPECT_EQ(alphaOf(w.stageImage[0]), 2u);

    int fullAt = 0;
    while (frames < 300 && !w.bannerShown) frame();
    fullAt = frames;
    EXPECT_EQ(alphaOf(w.stageImage[0]), 254u);
    EXPECT_NEAR(fullAt * frameMs, 800 + 2032, 2 * frameMs);
    runTo(250);
    EXPECT_EQ(w.bannerFade, 0);
    EXPECT_EQ(alphaOf(w.stageImage[0]), 0u);
    EXPECT_EQ(alphaOf(w.stageImage[1]), 0u);
}

TEST_F(StageClock, StageTwoClearsAtTheBossMarkAndLeadsIntoStageThree) {
    frame(); // the game starts on stage 1; here it goes on as if stage 2 had just begun
    vc::loadLevel(w, 2);
    w.stage = 2;

    runTo(4280); // the clock stands exactly on the boss mark
    EXPECT_DOUBLE_EQ(w.progress, vc::bossMark);
    EXPECT_FALSE(w.stageClear);
    frame();
    EXPECT_TRUE(w.stageClear);

    runTo(4401); // clock at -545.125: the exit mark is seen in the next frame
    EXPECT_FALSE(w.stageAdvance);
    frame();
    EXPECT_TRUE(w.stageAdvance);

    // Stage-end image in and out, then the fade to black; the ship flies off ahead meanwhile.
    unsigned brightest = 0;
    int blackAt = 0;
    double farthestZ = 0;
    bool exhaustHidden = false;
    while (frames < 5000 && w.stage == 2) {
        if (w.fade == 127) {
            // Frames so quick they take no time: the advance runs in the first, and the black
            // screen it leaves must not pass for the start of a new game, which clears the charge.
            w.powerCharge = 30;
            game.frame(0);
            ASSERT_EQ(w.stage, 3);
            game.frame(0);
            EXPECT_EQ(w.powerCharge, 30);
            EXPECT_EQ(w.fade, 127);
        }
        frame();
        brightest = std::max(brightest, alphaOf(w.stageEndImage));
        farthestZ = std::min(farthestZ, static_cast<double>(w.playerPos.Z));
        if (!w.playerExhaust->isVisible()) exhaustHidden = true;
        if (w.fade == 127 && blackAt == 0) blackAt = frames;
        if (w.fade == 127 && w.stage == 2) {
            // What the advance must clean up.
            w.ships[5].free = 0;
            vc::nodeOf(w, w.ships[5])->setVisible(true);
            w.bullets[2].free = 0;
            w.explosions[1].life = 7;
            w.pickups[4].free = 0;
            w.powerTime = 40;
        }
    }
    EXPECT_EQ(brightest, 254u);
    EXPECT_LT(farthestZ, -30);
    EXPECT_TRUE(exhaustHidden);
    EXPECT_NEAR(blackAt - 4402, 306, 2); // about 6.1 s from the exit mark to a black screen
    EXPECT_EQ(frames, blackAt + 1);

    EXPECT_EQ(w.stage, 3);
    EXPECT_EQ(w.levelCount, 3);
    EXPECT_FALSE(w.stageAdvance);
    EXPECT_FALSE(w.stageClear);
    EXPECT_FALSE(w.bannerShown);
    EXPECT_DOUBLE_EQ(w.progress, 5.0 - 0.125);
    EXPECT_DOUBLE_EQ(w.fade, 127 - 1.25);
    // Only the new stage's sky is drawn: it covers the whole view.
    for (int n = 0; n < vc::stageCount; ++n) EXPECT_EQ(w.skyBox[n]->isVisible(), n == 2) << "sky box " << n;
    EXPECT_EQ(w.playerShip->getPosition(), irr::core::vector3df(0, -2, -2));
    EXPECT_EQ(w.ships[5].free, 1);
    EXPECT_FALSE(vc::nodeOf(w, w.ships[5])->isVisible());
    EXPECT_EQ(w.bullets[2].free, 1);
    EXPECT_EQ(w.explosions[1].life, 0);
    EXPECT_EQ(w.pickups[4].free, 1);
    EXPECT_EQ(w.powerTime, 0);
    EXPECT_EQ(w.health, 100);
}

TEST_F(StageClock, BossStageWaitsForItsBossAndSwapsTheMusic) {
    auto& sound = game.sound();
    w.stageMusic = w.soundEngine->play2D("resources/Redistributable_Framework.mp3", true, false, true);
    w.stageMusic->setVolume(0);

    runTo(300);
    EXPECT_FLOAT_EQ(w.stageMusic->getVolume(), 0.6f); // raised with the banner
    runTo(4281);
    EXPECT_FALSE(w.stageClear);
    EXPECT_FALSE(w.bossMusicOn);
    EXPECT_LT(w.stageMusic->getVolume(), 0.6f);

    runTo(4281 + 100); // 0.6 at 0.3125 per second takes 1.92 s
    ASSERT_TRUE(w.bossMusicOn);
    EXPECT_EQ(w.stageMusic->getVolume(), 0);
    EXPECT_TRUE(sound.sounds.front()->stopped);
    ASSERT_NE(w.bossMusic, nullptr);
    EXPECT_EQ(sound.plays.back().file, "resources/Get_In_The_Car.mp3");
    EXPECT_TRUE(sound.plays.back().looped);
    runTo(4281 + 300);
    EXPECT_FLOAT_EQ(w.bossMusic->getVolume(), 0.6f);
    EXPECT_FALSE(w.stageAdvance); // no boss destroyed, no way out

    // The sunk boss clears the stage: the stage track comes back, and the exit begins.
    w.stageClear = true;
    runTo(4281 + 400);
    EXPECT_FALSE(w.bossMusicOn);
    EXPECT_EQ(sound.plays.back().file, "resources/Redistributable_Framework.mp3");
    EXPECT_TRUE(w.stageAdvance);
    runTo(4281 + 600);
    EXPECT_FLOAT_EQ(w.stageMusic->getVolume(), 0.6f);
}

TEST_F(StageClock, LeavingStageFiveFinishesTheGameWithoutAnExplosion) {
    w.stage = 5;
    w.stageClear = true;
    w.stageAdvance = true;
    w.score = 123456;
    const int beaten = w.statBeatenGame;
    frame();
    EXPECT_EQ(w.statBeatenGame, beaten + 1);
    EXPECT_EQ(w.gameState, vc::GameState::Victory); // the ending, then the name entry
    EXPECT_EQ(w.stage, 1);
    EXPECT_FALSE(w.stageAdvance);
    EXPECT_NEAR(w.score, 123456, 2); // only the score clock of that frame added to it
    const auto effects = game.sound().effects();
    EXPECT_EQ(std::count(effects.begin(), effects.end(), "resources/explo.wav"), 0);
    EXPECT_EQ(std::count(effects.begin(), effects.end(), "resources/finish.mp3"), 1);
}

} // namespace
