/*
 * Checks the shooting rules by calling single steps of the game on the fixture's world instead of
 * running whole frames: the player's volley, the flight and hits of shots, the fall of a wreck,
 * and the explosion pool. A test sets the fields of the shared world it depends on, places
 * fighters and shots by hand, runs one step and reads back slots, counters and sounds played. What
 * a test leaves out matters as much: with no bullet step, fired shots stay in their slots and can
 * be counted. Loops over cases put reload, power and slots back by hand, since their cases share
 * one world.
 */
#include "CombatFixture.h"

#include "stage/PoolResets.h"

#include "shell/MyEventReceiver.h"

#include <vector>

namespace {

using irr::core::vector3df;

class PlayerGunTest : public CombatTest {
protected:
    // The player step fires, then counts the gun's cooldown down.
    void gunFrame() {
        vc::fireVolley(w);
        // This runs in the firing frame too, so a volley's own frame already takes one tick of 16
        // ms off its cooldown.
        w.playerReload = vc::max(2, 0, w.playerReload - w.frameTime / 16.0);
    }
};

TEST_F(PlayerGunTest, HeldFireGivesTwoShotsSideBySideEvery240Ms) {
    game.keyDown(vc::KeyX);
    gunFrame();
    ASSERT_EQ(shotsInFlight(), 2);
    EXPECT_FLOAT_EQ(w.bullets[0].x, -0.18f);
    EXPECT_FLOAT_EQ(w.bullets[1].x, 0.18f);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(w.bullets[i].y, -2.0f);
        EXPECT_FLOAT_EQ(w.bullets[i].z, -2.2f);
        EXPECT_EQ(w.bullets[i].kind, vc::PlayerShot);
    }
    EXPECT_EQ(w.statBulletsShot, 2);
    EXPECT_EQ(played("resources/shoot.wav"), 1);

    // Letting go and pressing again does not beat the cooldown.
    game.keyUp(vc::KeyX);
    // This is frame 1, with the key up; the first volley was frame 0, which is why the loop below
    // counts from 2.
    gunFrame();
    game.keyDown(vc::KeyX);
    std::vector<int> volleyFrames;
    for (int frame = 2; frame < 63; ++frame) { // about one second of 16 ms frames
        const int before = shotsInFlight();
        gunFrame();
        if (shotsInFlight() > before) volleyFrames.push_back(frame);
    }
    // Volleys 15 frames apart at 16 ms each give the 240 ms. With the one at frame 0 that makes
    // five volleys, hence 10 shots and 5 sounds.
    EXPECT_EQ(volleyFrames, (std::vector<int>{15, 30, 45, 60}));
    EXPECT_EQ(w.statBulletsShot, 10);
    EXPECT_EQ(played("resources/shoot.wav"), 5);
}

// The muzzle offsets are worked out in full precision and stored once, so a shot starts on the
// nearest float to where it belongs, not a rounding step or two beside it.
TEST_F(PlayerGunTest, VolleyLeavesFromTheMuzzlesExactly) {
    struct Case {
        vector3df ship;
        float left, right, z;
    };
    for (const Case& c : {Case{vector3df(1, -2, -2), 0.82f, 1.18f, -2.2f},
                          Case{vector3df(2, -2, -5), 1.82f, 2.18f, -5.2f},
                          Case{vector3df(-1.5f, -2, -1.5f), -1.68f, -1.32f, -1.7f}}) {
        SCOPED_TRACE(c.ship.X);
        // Emptying the pool puts each case's volley back in slots 0 and 1, where the checks look
        // for it.
        for (vc::Bullet& b : w.bullets) vc::releaseBullet(w, b);
        placePlayer(c.ship);
        w.playerReload = 0;
        game.keyDown(vc::KeyX);
        gunFrame();
        ASSERT_EQ(shotsInFlight(), 2);
        // Plain equality is deliberate: EXPECT_FLOAT_EQ accepts a few rounding steps of difference
        // and would hide the very error this test is for. A ship at x 1 has its muzzles 0.18 to
        // either side, at 0.82 and 1.18.
        EXPECT_EQ(w.bullets[0].x, c.left);
        EXPECT_EQ(w.bullets[1].x, c.right);
        EXPECT_EQ(w.bullets[0].z, c.z);
        EXPECT_EQ(w.bullets[1].z, c.z);
    }
}

TEST_F(PlayerGunTest, PowerVolleyFiresPowerShotsAndEveryVolleyCostsOneCharge) {
    game.keyDown(vc::KeyX);
    w.powerTime = 40;
    w.powerCharge = 1;
    gunFrame();
    EXPECT_EQ(w.bullets[0].kind, vc::PowerShot);
    EXPECT_EQ(w.bullets[1].kind, vc::PowerShot);
    EXPECT_EQ(w.powerCharge, 0);
    // Clearing the cooldown lets a second volley leave at once, now with the charge already at 0.
    w.playerReload = 0;
    gunFrame();
    EXPECT_EQ(w.powerCharge, 0) << "the charge never goes below 0";

    // No fire while the stage is being left.
    w.playerReload = 0;
    w.stageAdvance = true;
    const int before = shotsInFlight();
    gunFrame();
    EXPECT_EQ(shotsInFlight(), before);
}

TEST_F(PlayerGunTest, NearlyFullPoolFiresWhatFitsWithoutSoundOrChargeCost) {
    struct Case {
        int freeSlots;
        int shots;
    };
    for (const Case c : {Case{1, 1}, Case{0, 0}}) {
        SCOPED_TRACE(c.freeSlots);
        // Only the flags are set, filling the pool from the front so that the free slots are the
        // last ones. With one free, a volley of two places a single shot and the pool ends exactly
        // full.
        for (int i = 0; i < vc::bulletPoolSize; ++i) w.bullets[i].free = i < vc::bulletPoolSize - c.freeSlots ? 0 : 1;
        w.playerReload = 0;
        w.powerCharge = 5;
        w.statBulletsShot = 0;
        game.sound().forget();
        game.keyDown(vc::KeyX);
        gunFrame();
        EXPECT_EQ(w.statBulletsShot, c.shots);
        EXPECT_EQ(shotsInFlight(), vc::bulletPoolSize - c.freeSlots + c.shots);
        EXPECT_EQ(w.powerCharge, 5);
        EXPECT_EQ(played("resources/shoot.wav"), 0);
    }
}

struct KillCase {
    vc::BulletKind shot;
    int hitsToKill;
};

class FighterKillTest : public CombatTest, public ::testing::WithParamInterface<KillCase> {};

TEST_P(FighterKillTest, FiveHpFighterFallsToItsHitsThenExplodesAndCounts) {
    const KillCase c = GetParam();
    // Far enough ahead that the tumbling wreck cannot reach the player.
    vc::AIShip& fighter = fighterAt(0, -30, 0);
    ASSERT_EQ(fighter.hp, 5);
    for (int hit = 1; hit <= c.hitsToKill; ++hit) {
        SCOPED_TRACE(hit);
        // Checked before each hit, the last included, so the fighter must survive one hit fewer
        // than the case names.
        EXPECT_EQ(w.score, 0);
        // Ships are not stepped in this loop, so the fighter stays where it is and every shot can
        // be placed right on it.
        shotAt(vector3df(fighter.x, fighter.y, fighter.z), c.shot);
        vc::bulletStep(w);
        EXPECT_EQ(shotsInFlight(), 0) << "the hitting shot is given back";
        EXPECT_EQ(played("resources/flare.wav"), hit);
    }
    EXPECT_EQ(fighter.hp, 0);
    EXPECT_EQ(fighter.dying, 1);
    EXPECT_EQ(w.score, 1000);
    EXPECT_EQ(w.powerCharge, 10);
    EXPECT_EQ(w.statShipsDestroyed, 0) << "a kill counts when the wreck explodes";
    EXPECT_GE(fighter.deathTimer, 40);
    EXPECT_LE(fighter.deathTimer, 60);

    // The wreck tumbles toward the camera for 40 to 60 ticks, then blows up.
    int frames = 0;
    // The cap of 100 ends the loop should the wreck never explode. Explosions are stepped
    // alongside so that the flashes from the hits have time to burn out before the blast is
    // counted.
    while (fighter.free == 0 && frames < 100) {
        vc::shipStep(w);
        vc::explosionStep(w);
        ++frames;
    }
    EXPECT_GE(frames, 40);
    EXPECT_LE(frames, 61);
    EXPECT_EQ(fighter.free, 1);
    EXPECT_EQ(w.statShipsDestroyed, 1);
    EXPECT_EQ(played("resources/explo.wav"), 1);
    EXPECT_EQ(w.shake, 20);
    EXPECT_TRUE(w.shakeSmall);
    EXPECT_EQ(burning(), 1) << "the hit flashes have burnt out, the blast burns on";
}

INSTANTIATE_TEST_SUITE_P(Shots, FighterKillTest,
                         ::testing::Values(KillCase{vc::PlayerShot, 5}, KillCase{vc::PowerShot, 3}));

TEST_F(CombatTest, KillChargesTowardPowerOnlyWhileThePlayerLives) {
    struct Case {
        double health;
        int chargeBefore;
        double score;
        int chargeAfter;
        double powerTime;
    };
    // A kill adds 10 charge: 50 becomes 60, while 90 reaches 100, which is traded for 100 of power
    // time and leaves the charge at 0.
    const Case cases[] = {
        {100, 50, 1000, 60, 0},
        {100, 90, 1000, 0, 100}, // the kill that fills the charge starts power at once
        {0, 90, 0, 90, 0},       // a dying player scores nothing, but the wreck still goes down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chargeBefore);
        w.health = c.health;
        w.powerCharge = c.chargeBefore;
        w.powerTime = 0;
        w.score = 0;
        vc::AIShip& fighter = fighterAt(1, -10, 0);
        fighter.hp = 1;
        shotAt(vector3df(fighter.x, fighter.y, fighter.z), vc::PlayerShot);
        vc::bulletStep(w);
        EXPECT_EQ(w.score, c.score);
        EXPECT_EQ(w.powerCharge, c.chargeAfter);
        EXPECT_EQ(w.powerTime, c.powerTime);
        EXPECT_EQ(fighter.dying, 1);
        // No ship step runs here to finish the wreck, so its slot is freed by hand before the next
        // case.
        fighter.free = 1;
    }
}

TEST_F(CombatTest, EnemyShotsHitTheShipWhereTheFrameStartedAndEndPower) {
    struct Case {
        vc::BulletKind shot;
        double health;
        double healthAfter;
    };
    // An enemy shot costs 5 hull and a heavy one 40. The last case has less hull than the shot
    // takes, and must stop at 0 instead of going to -2.
    const Case cases[] = {{vc::EnemyShot, 100, 95}, {vc::HeavyShot, 100, 60}, {vc::EnemyShot, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.health);
        w.health = c.health;
        w.powerTime = 50;
        // The player has already moved away this frame: shots test the position of the frame's start.
        w.playerPos = vector3df(1, -2, -2);
        shotAt(w.playerPos, c.shot);
        shotAt(w.shipPos, c.shot);
        vc::bulletStep(w);
        EXPECT_EQ(w.health, c.healthAfter);
        EXPECT_EQ(w.powerTime, 0);
        EXPECT_EQ(shotsInFlight(), 1) << "only the shot at the frame's start position hits";
        // The shot that missed is still flying and would be counted in the next case.
        for (vc::Bullet& b : w.bullets) vc::releaseBullet(w, b);
    }
}

TEST_F(CombatTest, ShotsLeaveTheFieldAndPassThroughFarFighters) {
    vc::AIShip& far = fighterAt(0, -40.1f, 0);
    // The shot lies right on the fighter, so overlap alone must not count as a hit this far out.
    vc::Bullet& atFar = shotAt(vector3df(far.x, far.y, far.z), vc::PlayerShot);
    // A 16 ms frame at 25 units a second moves a shot 0.4, taking this one from -99.7 to -100.1
    // and out of the field.
    vc::Bullet& leavingAhead = shotAt(vector3df(0, -2, -99.7f), vc::PlayerShot);
    vc::Bullet& leavingBehind = shotAt(vector3df(5, -2, 1.9f), vc::EnemyShot);
    vc::bulletStep(w);
    EXPECT_EQ(far.hp, 5);
    EXPECT_EQ(atFar.free, 0);
    EXPECT_FLOAT_EQ(atFar.z, -40.1f - 0.4f) << "player shots fly 25 units a second ahead";
    EXPECT_EQ(leavingAhead.free, 1);
    EXPECT_EQ(leavingBehind.free, 1);
}

TEST_F(CombatTest, FullExplosionPoolDropsTheBurstButNotTheDamage) {
    // Life left in every slot makes the pool full, so neither the hit nor the blast below finds
    // room; sound and shake are dropped along with the burst.
    for (vc::Explosion& e : w.explosions) e.life = 5;
    shotAt(w.shipPos, vc::EnemyShot);
    vc::bulletStep(w);
    EXPECT_EQ(w.health, 95);
    EXPECT_EQ(played("resources/flare.wav"), 0);

    vc::shipBlast(w, w.shipPos);
    EXPECT_EQ(w.shake, 0);
    EXPECT_EQ(played("resources/explo.wav"), 0);

    // Burnt-out slots come back, lowest first.
    w.frameTime = 80;
    vc::explosionStep(w);
    EXPECT_EQ(burning(), 0);
    vc::hitBurst(w, w.shipPos, w.fireOrangeTexture);
    EXPECT_FLOAT_EQ(w.explosions[0].life, 10);
    EXPECT_EQ(played("resources/flare.wav"), 1);
}

} // namespace
