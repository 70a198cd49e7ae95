/*
 * Checks what is left of a half-fought boss after three ways out of the fight: starting play,
 * moving on to the next stage, and game over. One table drives the test: each row gets a game of
 * its own with the same fight set up in it, calls its way out on the world, and compares the boss
 * fields and nodes with the values in the row.
 */
#include "HeadlessGame.h"

#include "bosses/StageProgress.h"
#include "stage/PlayerShip.h"
#include "stage/StageStart.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

namespace {

using irr::core::vector3df;

// Stage start and stage advance put a half-fought boss away; game over also clears the fight's
// clocks and brings the nodes home, but leaves the boss's health for the next stage start.
TEST(BossReset, EachWayOutOfAFightPutsTheBossAway) {
    struct Case {
        const char* what;
        std::function<void(vc::World&)> leave;
        double health;
        double timer;
        int count;
        bool nodesHome;
    };
    const Case cases[] = {
        {"stage start", [](vc::World& w) { vc::startPlay(w); }, 100, 7, 3, false},
        {"stage advance",
         [](vc::World& w) {
             w.stage = 2;
             w.fade = vc::fadeFull;
             w.stageAdvance = true;
             vc::advanceStage(w);
         },
         100, 7, 3, false},
        {"game over", [](vc::World& w) { vc::endGame(w); }, 30, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vctest::HeadlessGame game;
        vc::World& w = game.world();
        // None of these values is one that a reset leaves, so a cleared field can be told from a
        // kept one: health 30 against 100, timer 7 and count 3 against 0.
        w.bossPhase = 4;
        w.bossHealth = 30;
        w.bossBarFade = 200;
        w.bossTimer = 7;
        w.bossCount = 3;
        const std::initializer_list<irr::scene::ISceneNode*> bosses = {w.battleship, w.destroyer, w.station, w.stationC1, w.stationC2};
        for (irr::scene::ISceneNode* node : bosses) {
            node->setVisible(true);
            node->setPosition(vector3df(1, 2, 3));
            node->setRotation(vector3df(4, 5, 6));
        }

        c.leave(w);

        EXPECT_EQ(w.bossPhase, 0);
        EXPECT_EQ(w.bossHealth, c.health);
        EXPECT_EQ(w.bossBarFade, 0);
        EXPECT_EQ(w.bossTimer, c.timer);
        EXPECT_EQ(w.bossCount, c.count);
        for (irr::scene::ISceneNode* node : bosses) EXPECT_FALSE(node->isVisible());
        if (c.nodesHome) {
            EXPECT_EQ(w.battleship->getPosition(), vector3df(-65, -2, -40));
            EXPECT_EQ(w.destroyer->getPosition(), vector3df(0, -35, -15));
            EXPECT_EQ(w.stationC2->getPosition(), vector3df(0, 30, -32));
            EXPECT_EQ(w.stationC2->getRotation(), vector3df(0, 45, 0));
        } else {
            // These two ways out hide the node but do not move it, so it still stands where the
            // setup put it.
            EXPECT_EQ(w.destroyer->getPosition(), vector3df(1, 2, 3));
        }
    }
}

} // namespace
