/*
 * Drives shipStep and trafficStep by hand, frame by frame, and then reads the ship and bullet
 * pools to see what the fighters did. At the fixture's 16 ms a frame scrolls a fighter 0.1 units
 * toward the camera, so a start depth and a frame count fix where it ends. Tables of cases reuse
 * one world, so clearPools runs between them. Checks on bullets[0] onward rely on those pools
 * starting empty.
 */
#include "CombatFixture.h"

#include "stage/PoolResets.h"

#include <vector>

namespace {

using irr::core::vector3df;

class EnemyShipsTest : public CombatTest {
protected:
    // Empties both pools so the next fighter takes slot 0, and forgets the sounds heard so far so
    // that played() counts one case only. Health, power, shake and the statistics are not touched;
    // tests that read them set them again themselves.
    void clearPools() {
        for (vc::AIShip& s : w.ships) s.free = 1;
        for (vc::Bullet& b : w.bullets) vc::releaseBullet(w, b);
        game.sound().forget();
    }
    void shipFrames(int count) {
        for (int i = 0; i < count; ++i) vc::shipStep(w);
    }
    int shipsInUse() const {
        return static_cast<int>(std::count_if(std::begin(w.ships), std::end(w.ships),
                                              [](const vc::AIShip& s) { return s.free == 0; }));
    }
};

TEST_F(EnemyShipsTest, GunOfEachFighterKindFiresItsVolleyOnce) {
    const int shotsByGun[] = {0, 1, 2, 3, 0}; // kind div 5
    for (int kind = 0; kind <= 23; ++kind) {
        SCOPED_TRACE(kind);
        clearPools();
        vc::AIShip& fighter = fighterAt(0, -25, static_cast<std::int8_t>(kind));
        // Its 30-tick clock runs out in frame 31; the next volley is at least 80 ticks later.
        shipFrames(40);
        // Integer division picks the gun: kind 12 gives 12 / 5 = 2, hence two shots, while kinds
        // 20 to 23 give 4 and fire nothing.
        const int shots = shotsByGun[kind / 5];
        ASSERT_EQ(shotsInFlight(), shots);
        EXPECT_EQ(played("resources/shoot.wav"), shots > 0 ? 1 : 0);
        for (int i = 0; i < shots; ++i) {
            EXPECT_EQ(w.bullets[i].kind, vc::EnemyShot);
            EXPECT_GE(w.bullets[i].y, -2.5f);
            EXPECT_LE(w.bullets[i].y, -1.5f);
        }
        // Nine frames follow the volley of frame 31, so a new clock of at least 80 still reads
        // about 71. A reading of 60 or less would mean it was not wound up again.
        if (shots > 0) {
            EXPECT_GT(fighter.reload, 60);
        }
    }
    // The straight flyers fire exactly ahead of the nose: pairs 0.36 apart, triples 0.18 apart.
    struct Spread {
        std::int8_t kind;
        std::vector<float> xs;
    };
    for (const Spread& s : {Spread{5, {0}}, Spread{10, {-0.18f, 0.18f}}, Spread{15, {-0.18f, 0, 0.18f}}}) {
        SCOPED_TRACE(static_cast<int>(s.kind));
        clearPools();
        vc::AIShip& fighter = fighterAt(1, -25, s.kind);
        // Stops in the very frame that fires, so fighter.z is still the depth the shots were
        // launched from.
        shipFrames(31);
        ASSERT_EQ(shotsInFlight(), static_cast<int>(s.xs.size()));
        for (size_t i = 0; i < s.xs.size(); ++i) {
            EXPECT_NEAR(w.bullets[i].x, 1 + s.xs[i], 1e-5);
            EXPECT_NEAR(w.bullets[i].z, fighter.z + 0.2f, 0.11) << "just in front of the nose";
        }
    }
}

// Each shot starts on the nearest float to the nose position, worked out in full precision.
TEST_F(EnemyShipsTest, VolleysLeaveFromTheNoseExactly) {
    struct Case {
        std::int8_t kind;
        float x;
        std::vector<float> xs;
    };
    // The expected values are compared without tolerance, so a position that is rounded more than
    // once on the way can fail here by a single float step.
    for (const Case& c : {Case{10, 1, {0.82f, 1.18f}}, Case{15, 2, {1.82f, 2.0f, 2.18f}}, Case{5, 1.3f, {1.3f}}}) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        clearPools();
        vc::AIShip& fighter = fighterAt(c.x, -20.1f, c.kind);
        fighter.reload = 0;
        shipFrames(1); // scrolls 0.1 to z -20, then fires
        // The expected shot depth of -19.8 is -20 plus the nose offset of 0.2, so it only holds if
        // the scroll landed on -20 exactly.
        ASSERT_EQ(fighter.z, -20.0f);
        ASSERT_EQ(shotsInFlight(), static_cast<int>(c.xs.size()));
        for (size_t i = 0; i < c.xs.size(); ++i) {
            EXPECT_EQ(w.bullets[i].x, c.xs[i]);
            EXPECT_EQ(w.bullets[i].z, -19.8f);
        }
    }
}

// The bob turns once y has reached -1.6 going up or -2.4 going down. The stored -1.6 is a float a
// hair below -1.6, so a fighter that climbs onto it has not reached the top yet.
TEST_F(EnemyShipsTest, BobTurnsAtItsLimits) {
    struct Case {
        float y;
        std::int8_t dirY;
        float yAfter;
        std::int8_t dirYAfter;
    };
    // A frame moves y by 0.02. From -1.61 it reaches -1.59, past the limit, and turns; from -1.51
    // it would reach -1.49 but is held at -1.5. Going down, -2.49 is held at -2.5 in the same way.
    for (const Case& c : {Case{-1.62f, 1, -1.6f, 1}, Case{-1.61f, 1, -1.59f, -1}, Case{-1.51f, 1, -1.5f, -1},
                          Case{-2.39f, -1, -2.41f, 1}, Case{-2.49f, -1, -2.5f, 1}}) {
        SCOPED_TRACE(c.y);
        clearPools();
        vc::AIShip& fighter = fighterAt(0, -30, 2);
        fighter.y = c.y;
        fighter.dirY = c.dirY;
        shipFrames(1);
        EXPECT_FLOAT_EQ(fighter.y, c.yAfter);
        EXPECT_EQ(fighter.dirY, c.dirYAfter);
    }
}

TEST_F(EnemyShipsTest, GunClockStandsStillFarAheadAndDuringTheStageEndImage) {
    vc::AIShip& fighter = fighterAt(0, -40, 5);
    shipFrames(90); // 0.1 units a frame: still beyond z -30
    EXPECT_FLOAT_EQ(fighter.reload, 30);
    // After 90 frames the fighter is at -31. It crosses -30 about ten frames later and then needs
    // its 30 ticks, so one volley fits into these 50 frames and a second, 80 ticks on, does not.
    shipFrames(50);
    EXPECT_EQ(shotsInFlight(), 1);

    clearPools();
    w.stageAdvance = true;
    // At a fade of 60 the clock still runs down to 0, but the volley is held back. Once the fade
    // is 50 the waiting gun fires in the next frame.
    w.bannerFade = 60;
    vc::AIShip& silenced = fighterAt(0, -25, 5);
    shipFrames(40);
    EXPECT_EQ(shotsInFlight(), 0);
    EXPECT_EQ(silenced.reload, 0);
    w.bannerFade = 50;
    shipFrames(1);
    EXPECT_EQ(shotsInFlight(), 1);
}

TEST_F(EnemyShipsTest, RammingCostsTwentyOnceAndEndsPower) {
    struct Case {
        const char* what;
        bool wreck;
        double healthAfter;
        bool explodes;
    };
    for (const Case& c : {Case{"flying", false, 80, true}, Case{"wreck", true, 100, false}}) {
        SCOPED_TRACE(c.what);
        clearPools();
        // Set for each case, since the flying fighter leaves health at 80 and the wreck must start
        // from 100. shakeSmall starts true so that the ramming has something to clear.
        w.health = 100;
        w.powerTime = 50;
        w.shake = 0;
        w.shakeSmall = true;
        w.statShipsDestroyed = 0;
        // One frame carries the fighter from -2.05 to -1.95, across the player's depth of -2.
        vc::AIShip& fighter = fighterAt(0, -2.05f, 0);
        // A wreck still falling ends the power and shakes the screen like a live fighter, but
        // costs no health, is not counted and keeps its slot.
        if (c.wreck) {
            fighter.hp = 0;
            fighter.dying = 1;
            fighter.deathTimer = 30;
        }
        shipFrames(1);
        EXPECT_EQ(w.health, c.healthAfter);
        EXPECT_EQ(w.powerTime, 0);
        EXPECT_EQ(w.shake, 40);
        EXPECT_FALSE(w.shakeSmall);
        EXPECT_EQ(fighter.hp, 0);
        EXPECT_EQ(fighter.free, c.explodes ? 1 : 0);
        EXPECT_EQ(w.statShipsDestroyed, c.explodes ? 1 : 0);
        EXPECT_EQ(played("resources/explo.wav"), c.explodes ? 1 : 0);
    }
    // A fighter that gets past the player leaves without counting.
    clearPools();
    w.statShipsDestroyed = 0;
    // Ends the frame at -0.95, with x 2 keeping it clear of the ship at x 0.
    vc::AIShip& passing = fighterAt(2, -1.05f, 0);
    shipFrames(1);
    EXPECT_EQ(passing.free, 1);
    EXPECT_EQ(w.statShipsDestroyed, 0);
}

TEST_F(EnemyShipsTest, MovementPatternsKeepTheFighterInTheField) {
    vc::AIShip& sweepBob = fighterAt(0, -40, 3);
    vc::AIShip& straight = fighterAt(4, -40, 0);
    ASSERT_TRUE(vc::spawnFighter(w, 0, -1, -40, 5)); // a boss-wave height glides down to the field
    // Two fighters were spawned before it and spawning takes the lowest free slot, so this one is
    // in slot 2.
    vc::AIShip& high = w.ships[2];
    float minX = 0, maxX = 0, minY = -2, maxY = -2;
    for (int frame = 0; frame < 280; ++frame) {
        vc::shipStep(w);
        minX = std::min(minX, sweepBob.x);
        maxX = std::max(maxX, sweepBob.x);
        minY = std::min(minY, sweepBob.y);
        maxY = std::max(maxY, sweepBob.y);
    }
    EXPECT_FLOAT_EQ(maxX, 2.4f);
    EXPECT_FLOAT_EQ(minX, -2.4f);
    EXPECT_GE(minY, -2.5f);
    EXPECT_LE(maxY, -1.5f);
    // The bounds above only forbid leaving the field; these two prove that the bob really swings
    // to both of its limits.
    EXPECT_LT(minY, -2.39f);
    EXPECT_GT(maxY, -1.61f);
    // Drawn back toward the edge until it is within 2.5, then left there.
    EXPECT_GT(straight.x, 2.4f);
    EXPECT_LE(straight.x, 2.5f);
    EXPECT_FLOAT_EQ(high.y, -2.0f);
    // 280 frames of 16 ms at 0.00625 units per ms make 28 units, from -40 to -12, so the fighters
    // are still short of the player.
    EXPECT_NEAR(sweepBob.z, -40 + 280 * 16 * 0.00625, 1e-3) << "fighters scroll with the stage clock";
}

TEST_F(EnemyShipsTest, TrafficComesOnlyAboveFortyFramesPerSecond) {
    struct Case {
        int fps;
        double progress;
        int firstSpawnFrame; // -1: none in 200 frames
    };
    // The rate must exceed 40, so 41 is the lowest that spawns. The last case is fast enough but
    // has its progress below -500, which stops traffic as well.
    for (const Case& c : {Case{40, 5, -1}, Case{41, 5, 60}, Case{200, -500.5, -1}}) {
        SCOPED_TRACE(c.fps);
        clearPools();
        w.trafficTimer = 60;
        w.progress = c.progress;
        int first = -1;
        for (int frame = 0; frame < 200; ++frame) {
            vc::trafficStep(w, c.fps);
            if (first < 0 && shipsInUse() > 0) first = frame;
        }
        EXPECT_EQ(first, c.firstSpawnFrame);
        if (first >= 0) {
            // After frame 60 there are 139 frames left: gaps of 30 fit four more ships, gaps of 20
            // fit six, which with the first makes 5 to 7.
            EXPECT_GE(shipsInUse(), 5) << "then one every 20 to 30 ticks";
            EXPECT_LE(shipsInUse(), 7);
        }
    }
    // The frame rate is the frame's own reading, not asked of the driver again.
    clearPools();
    w.progress = 5;
    w.trafficTimer = 0;
    w.frameRate = 41;
    vc::trafficStep(w);
    EXPECT_EQ(shipsInUse(), 1);

    // A full pool drops the spawn, but the timer starts again.
    for (vc::AIShip& s : w.ships) s.free = 0;
    w.trafficTimer = 0;
    vc::trafficStep(w, 60);
    EXPECT_GE(w.trafficTimer, 19);
    EXPECT_FALSE(vc::spawnFighter(w, 0, -2, -40, 0));
}

TEST_F(EnemyShipsTest, FriendlyTrafficFiresPlayerShotsAhead) {
    // Draws are taken in queue order, so changing the number or order of draws in trafficStep
    // changes which ship appears here.
    for (int value : {32767, 0, 0, 0, 0, 0}) vc::queueRandomForTest(value); // kind 50, side 0
    w.trafficTimer = 0;
    vc::trafficStep(w, 60);
    vc::AIShip& friendly = w.ships[0];
    ASSERT_EQ(friendly.kind, 50);
    EXPECT_FLOAT_EQ(friendly.x, 5);
    EXPECT_FLOAT_EQ(friendly.y, -7);
    EXPECT_FLOAT_EQ(friendly.z, 0);
    friendly.z = -10;
    // With its clock at 0 the ship fires in the single step below, so bullet 0 is its shot.
    friendly.reload = 0;
    vc::shipStep(w);
    ASSERT_EQ(shotsInFlight(), 1);
    EXPECT_EQ(w.bullets[0].kind, vc::PlayerShot);
    EXPECT_LT(w.bullets[0].z, friendly.z) << "fired ahead, away from the camera";
}

} // namespace
