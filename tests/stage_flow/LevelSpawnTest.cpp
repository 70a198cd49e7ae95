#include "StageFlowFixture.h"

#include <gtest/gtest.h>

namespace {

using irr::core::vector3df;

// 20 ms frames move the stage clock by exactly 0.125.
constexpr int frameMs = 20;

class LevelSpawn : public ::testing::Test {
protected:
    LevelSpawn() { stageflow::useOwnLevels(game); }

    void start(const std::vector<stageflow::Fighter>& fighters) {
        stageflow::writeLevel(game, 1, fighters);
        stageflow::enterPlay(game);
    }

    vctest::HeadlessGame game;
    vc::World& w = game.world();
};

TEST_F(LevelSpawn, FightersEnterAtTheirMarksInTableOrder) {
    start({{1.0f, 5.0f, 0}, {-1.0f, 6.0f, 0}, {0.5f, 4.0f, 5}, {-0.5f, 4.0f, 10}, {2.0f, 3.9f, 20}});

    game.frame(frameMs); // 5.0 -> 4.875: the mark 5.0 is passed as soon as time runs
    EXPECT_EQ(w.ships[0].free, 0);
    EXPECT_EQ(w.ships[0].x, 1.0f);
    EXPECT_EQ(w.ships[1].free, 1);

    game.frames(7, frameMs); // clock stands on 4.0: that mark is not passed yet
    EXPECT_DOUBLE_EQ(w.progress, 4.0);
    EXPECT_EQ(w.ships[1].free, 1);

    game.frame(frameMs); // 4.0 -> 3.875 passes three marks at once
    const struct {
        float x;
        std::int8_t kind;
        float reload;
    } expected[] = {{0.5f, 5, 30}, {-0.5f, 10, 30}, {2.0f, 20, -1}};
    for (int slot = 1; slot <= 3; ++slot) {
        const vc::AIShip& ship = w.ships[slot];
        SCOPED_TRACE(slot);
        EXPECT_EQ(ship.free, 0);
        EXPECT_EQ(ship.x, expected[slot - 1].x);
        EXPECT_EQ(ship.kind, expected[slot - 1].kind);
        EXPECT_EQ(ship.reload, expected[slot - 1].reload);
        EXPECT_EQ(ship.hp, 5);
        EXPECT_EQ(ship.y, -2.0f);
        EXPECT_NEAR(ship.z, -40 + frameMs * 0.00625, 1e-5); // entered, then scrolled in the same frame
        EXPECT_TRUE(vc::nodeOf(w, ship)->isVisible());
        EXPECT_TRUE(vc::exhaustOf(w, ship)->isVisible());
        EXPECT_NE(vc::exhaustOf(w, ship)->getEmitter(), nullptr);
        EXPECT_EQ(vc::nodeOf(w, ship)->getRotation(), vector3df(0, 180, 0));
    }
    EXPECT_EQ(w.ships[4].free, 1);

    game.frames(100, frameMs); // the mark above the start is never reached
    int inUse = 0;
    for (const vc::AIShip& ship : w.ships) inUse += ship.free == 0 && ship.kind <= 23;
    EXPECT_LE(inUse, 4);
}

TEST_F(LevelSpawn, FullPoolLosesTheEntryAndPauseHoldsTheClock) {
    start({{0.0f, 4.5f, 0}, {1.5f, 4.0f, 0}});
    for (vc::AIShip& ship : w.ships) {
        ship.free = 0;
        ship.kind = 0;
        ship.hp = 5;
        ship.z = -40;
    }
    game.frames(5, frameMs); // mark 4.5 passes while no slot is free
    for (vc::AIShip& ship : w.ships) ship.free = 1;

    game.tap(vc::KeyC);
    game.frames(50, frameMs);
    EXPECT_DOUBLE_EQ(w.progress, 4.375);
    game.tap(vc::KeyC);
    game.frames(5, frameMs);

    EXPECT_EQ(w.ships[0].free, 0);
    EXPECT_EQ(w.ships[0].x, 1.5f); // the later entry takes the lowest slot; the lost one never comes
    EXPECT_EQ(w.ships[1].free, 1);
}

} // namespace
