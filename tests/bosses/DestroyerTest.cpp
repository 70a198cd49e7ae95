// The destroyer of stage 3, fought through the real Play frame at several frame times.
#include "BossFixture.h"

#include "bosses/Destroyer.h"
#include "stage/Combat.h"
#include "stage/GameRules.h"
#include "stage/PlayerShip.h"
#include "stage/PoolResets.h"

#include <cmath>

namespace {

using irr::core::vector3df;

constexpr std::uint8_t swayPhase = 2;
constexpr std::uint8_t chargePhase = 3;
constexpr float hullZ = -15;
const float rowOffsets[] = {-1.9f, -1.72f, -1.54f, 1.9f, 1.72f, 1.54f};

class DestroyerFight : public BossFight {
protected:
    vector3df hull() const { return w.destroyer->getPosition(); }

    // A new game, as after a game over, for the next case of a table.
    void newGame() {
        vc::endGame(w);
        SetUp();
    }

    // From the boss mark to the destroyer's arrival in the field; the seconds it took.
    double arrive(int ms) {
        enterBossStage(3);
        return secondsUntil([&] { return w.bossPhase == swayPhase; }, ms, 12);
    }

    // The hull in the field at x, in a phase and on its clocks, as if the fight had got there.
    void setUpFight(std::uint8_t phase, double timer, float x, double shotTimer) {
        enterBossStage(3);
        frame(16); // shows the hull
        w.bossPhase = phase;
        w.bossTimer = timer;
        w.bossShotTimer = shotTimer;
        w.destroyer->setPosition(vector3df(x, vc::fieldY, hullZ));
    }

    // Seconds until the next frame in which a shoot sound plays (-1 after the limit).
    double secondsUntilShotSound(int ms, double limit) {
        const int before = played("resources/shoot.wav");
        return secondsUntil([&] { return played("resources/shoot.wav") > before; }, ms, limit);
    }

    // Explosion slots in use just ahead of the hull, where the bow glow burns.
    int glowSlots() const {
        int count = 0;
        for (const vc::Explosion& e : w.explosions) {
            if (e.life > 0 && vc::nodeOf(w, e) && vc::nodeOf(w, e)->getPosition().Z == hull().Z + 2) ++count;
        }
        return count;
    }

    vc::Bullet& placePlayerShot(const vector3df& at) {
        vc::Bullet& shot = *vc::firstFreeBullet(w);
        vc::launchShot(w, shot, at, vc::ShotLook{vc::PlayerShot, w.firePurpleTexture, vc::shipScale, 0.2f, 600, 700});
        shot.y = at.Y; // a shot is launched into the field's plane; some tests need it elsewhere
        return shot;
    }
};

TEST_F(DestroyerFight, FightTimelineHoldsAtAnyFrameTime) {
    for (int ms : {16, 4, 40}) {
        SCOPED_TRACE(ms);
        newGame();
        const double frameSeconds = ms / 1000.0;

        // The rise from y -35 takes 8.8 s (plus the frame that shows the hull) and ends exactly in
        // the field, centred, with the sway's clocks set.
        EXPECT_NEAR(arrive(ms), 8.8 + frameSeconds, 2 * frameSeconds);
        EXPECT_EQ(hull(), vector3df(0, vc::fieldY, hullZ));
        EXPECT_EQ(w.bossTimer, 0);
        EXPECT_EQ(w.bossCount, 0);
        EXPECT_EQ(w.bossShotTimer, 20);
        EXPECT_EQ(w.bossSwayVel, 0);

        // First row 20 units after the arrival.
        EXPECT_NEAR(secondsUntil([&] { return shotsOfKind(vc::EnemyShot) > 0; }, ms, 2), 0.32, frameSeconds);
        EXPECT_EQ(shotsOfKind(vc::EnemyShot), 6);

        // The sway lasts 1000 units (from the arrival); the charge starts on fresh clocks.
        EXPECT_NEAR(secondsUntil([&] { return w.bossPhase == chargePhase; }, ms, 20), 16 + frameSeconds - 0.32,
                    frameSeconds / 2);
        EXPECT_EQ(w.bossTimer, 0);
        EXPECT_EQ(w.bossCount, 0);

        // Re-centred exactly before the course begins.
        double charge = secondsUntil([&] { return w.bossTimer >= 290; }, ms, 10);
        EXPECT_EQ(hull().X, 0);

        // First fireball in the first frame past 300, with the shot sound; then every 20 units.
        const int soundsBefore = played("resources/shoot.wav");
        charge += secondsUntil([&] { return shotsOfKind(vc::HeavyShot) > 0; }, ms, 2);
        const double firstFireball = w.bossTimer;
        EXPECT_GT(firstFireball, 300);
        EXPECT_LE(firstFireball - ms / 16.0, 300);
        EXPECT_EQ(played("resources/shoot.wav"), soundsBefore + 1);
        charge += secondsUntilShotSound(ms, 1);
        EXPECT_NEAR(w.bossTimer - firstFireball, 20, 1e-9);

        // The charge lasts 1250 units and ends exactly centred; the next row 40 units later.
        charge += secondsUntil([&] { return w.bossPhase == swayPhase; }, ms, 20);
        EXPECT_NEAR(charge, 20 + frameSeconds, frameSeconds / 2);
        EXPECT_EQ(hull().X, 0);
        EXPECT_EQ(w.bossTimer, 0);
        EXPECT_EQ(w.bossCount, 0);
        EXPECT_EQ(w.bossShotTimer, 40);
        EXPECT_NEAR(secondsUntil([&] { return shotsOfKind(vc::EnemyShot) > 0; }, ms, 2), 0.64, frameSeconds);
    }
}

TEST_F(DestroyerFight, RowOfSixLeavesBothSidesOfTheHullAhead) {
    setUpFight(swayPhase, 0, 1.25f, 0.5); // still for the first 100 units; the row is due
    frame(16);
    ASSERT_EQ(shotsOfKind(vc::EnemyShot), 6);
    for (int n = 0; n < 6; ++n) {
        SCOPED_TRACE(n);
        const vc::Bullet& shot = w.bullets[n];
        EXPECT_EQ(shot.kind, vc::EnemyShot);
        EXPECT_FLOAT_EQ(shot.x, 1.25f + rowOffsets[n]);
        EXPECT_FLOAT_EQ(shot.y, vc::fieldY);
        EXPECT_FLOAT_EQ(shot.z, hullZ + 6);
    }
    EXPECT_EQ(played("resources/shoot.wav"), 1);
    EXPECT_EQ(w.bossShotTimer, 20);
}

TEST_F(DestroyerFight, FireballIsAHeavyShotFromTheBow) {
    setUpFight(chargePhase, 750, 1.5f, 0); // between two course windows: the hull holds still
    frame(16);
    ASSERT_EQ(shotsOfKind(vc::HeavyShot), 1);
    const vc::Bullet& ball = w.bullets[0];
    EXPECT_EQ(ball.kind, vc::HeavyShot);
    EXPECT_FLOAT_EQ(ball.x, 1.5f);
    EXPECT_FLOAT_EQ(ball.y, vc::fieldY);
    EXPECT_FLOAT_EQ(ball.z, hullZ + 1.5f);
    EXPECT_EQ(vc::nodeOf(w, ball)->getScale(), vector3df(0.04f, 0.04f, 0.04f));
    EXPECT_EQ(played("resources/shoot.wav"), 1);
    EXPECT_EQ(w.bossShotTimer, 20);

    // No free slot: no fireball and no sound, but the cooldown starts all the same.
    for (vc::Bullet& b : w.bullets) b.free = 0;
    w.bossShotTimer = 0;
    frame(16);
    EXPECT_EQ(played("resources/shoot.wav"), 1);
    EXPECT_EQ(w.bossShotTimer, 20);
}

// One 16 ms frame of the charge (1 unit, 0.05 of x) from a given clock and x.
TEST_F(DestroyerFight, ChargeCourseWindowsIncludeTheirEdges) {
    struct Case {
        double timerBefore;
        float xBefore;
        float xAfter;
    };
    for (const Case& c : {
             Case{299, 0, -0.05f},      // 300 opens the first window
             Case{350, -2.48f, -2.5f},  // stops exactly at the target
             Case{399, 0, -0.05f},      // 400 exactly is still the first window's
             Case{400, 0, 0.05f},       // past it, the second one's
             Case{599, 0, 0.05f},
             Case{600, 1, 0.95f},       // toward 0 from +x only
             Case{600, -1, -1},
             Case{699, 1, 0.95f},
             Case{700, 1, 1},           // holds between 700 and 800
             Case{799, 0, 0.05f},
             Case{800, 2.5f, 2.5f},
             Case{899, 0, 0.05f},
             Case{900, 0, -0.05f},
             Case{1099, 0, -0.05f},
             Case{1100, -1, -0.95f},    // toward 0 from -x only
             Case{1100, 1, 1},
             Case{1199, -0.02f, 0},
             Case{1200, -1, -1},        // holds after 1200
         }) {
        SCOPED_TRACE(testing::Message() << "timer " << c.timerBefore << " x " << c.xBefore);
        newGame();
        setUpFight(chargePhase, c.timerBefore, c.xBefore, 20);
        frame(16);
        EXPECT_FLOAT_EQ(hull().X, c.xAfter);
        EXPECT_EQ(hull().Y, vc::fieldY);
    }
}

// The sway's step follows the frame time, so it swings as wide at 1000 frames per second as at 20.
TEST_F(DestroyerFight, SwayReachesTheSameExtremesAtAnyFrameTime) {
    for (int ms : {1, 16, 50}) {
        SCOPED_TRACE(ms);
        newGame();
        arrive(ms);
        float left = 0, right = 0;
        while (w.bossPhase == swayPhase) {
            frame(ms);
            left = std::min(left, hull().X);
            right = std::max(right, hull().X);
        }
        EXPECT_NEAR(right, 3.27, 0.08);
        EXPECT_NEAR(left, -3.27, 0.08);
    }
}

// The glow keeps one explosion slot through the charge, so hits still burst and flare.
TEST_F(DestroyerFight, BowGlowHoldsOneExplosionSlotThroughTheCharge) {
    constexpr int ms = 4;
    setUpFight(chargePhase, 0, 0, 20);
    int mostGlowSlots = 0;
    bool glowing = true;
    while (w.bossPhase == chargePhase) {
        frame(ms);
        mostGlowSlots = std::max(mostGlowSlots, glowSlots());
        if (w.bossTimer >= 100 && w.bossPhase == chargePhase) glowing = glowing && glowSlots() == 1;
        if (w.bossTimer == 700) {
            const int flares = played("resources/flare.wav");
            const double health = w.bossHealth;
            placePlayerShot(hull() + vector3df(0, 0, -1.5f));
            frame(ms);
            EXPECT_EQ(played("resources/flare.wav"), flares + 1);
            EXPECT_NEAR(w.bossHealth, health - 0.12, 1e-9);
        }
    }
    EXPECT_EQ(mostGlowSlots, 1);
    EXPECT_TRUE(glowing);
    // Once the charge is over the glow goes out on its own.
    runFor(0.4, ms);
    EXPECT_EQ(glowSlots(), 0);
}

// A shot in any sphere hits; the shape stays put when the hull turns.
TEST_F(DestroyerFight, HitShapeIsThreeFixedSpheres) {
    struct Case {
        const char* where;
        vector3df offset;
        bool hits;
    };
    for (float turn : {0.0f, 90.0f}) {
        for (const Case& c : {
                 Case{"hull centre", vector3df(0, -1, -1.5f), true},
                 Case{"bow sphere at +x", vector3df(1.5f, -1, 4.5f), true},
                 Case{"bow sphere at -x", vector3df(-1.5f, -1, 4.5f), true},
                 Case{"above a bow sphere, in the shots' plane", vector3df(1.5f, 0, 4.5f), false},
                 Case{"hull's edge in the plane, inside", vector3df(0, 0, 1.3f), true},
                 Case{"hull's edge in the plane, outside", vector3df(0, 0, 1.4f), false},
                 Case{"between the bow spheres", vector3df(0, -1, 4.5f), false},
             }) {
            SCOPED_TRACE(testing::Message() << c.where << ", turned " << turn);
            newGame();
            setUpFight(swayPhase, 0, 1, 100); // holding still, no row due
            w.destroyer->setRotation(vector3df(0, 180 + turn, 0));
            vc::Bullet& shot = placePlayerShot(hull() + c.offset);
            w.frameTime = 16;
            vc::bossStage3Step(w); // no bullet flight: the shot stays where it was put
            EXPECT_EQ(shot.free == 1, c.hits);
            EXPECT_NEAR(w.bossHealth, c.hits ? 100 - 0.12 : 100, 1e-9);
        }
    }
}

TEST_F(DestroyerFight, WreckSinksExplodingUntilTheStageIsClear) {
    for (int ms : {16, 5, 40}) {
        SCOPED_TRACE(ms);
        newGame();
        setUpFight(vc::BossDestroyed, 0, 1, 0);
        const int blastsBefore = played("resources/explo.wav");
        const double seconds = secondsUntil([&] { return w.stageClear; }, ms, 6);
        EXPECT_NEAR(seconds, 4.48, 2 * ms / 1000.0);
        // One blast each time the clock passes 20 units.
        const double units = ms / 16.0;
        const int framesPerBlast = static_cast<int>(20 / units) + 1;
        const int frames = static_cast<int>(std::lround(seconds * 1000 / ms));
        EXPECT_EQ(played("resources/explo.wav") - blastsBefore, frames / framesPerBlast);
    }

    // Blasts scatter over the wreck, z drawn first: random(4) of 4 and then of 0.
    newGame();
    setUpFight(vc::BossDestroyed, 0, 1, 20);
    vc::queueRandomForTest(32767);
    vc::queueRandomForTest(0);
    w.frameTime = 16;
    vc::bossStage3Step(w);
    const vc::Explosion& blast = w.explosions[0];
    ASSERT_GT(blast.life, 0);
    EXPECT_EQ(vc::nodeOf(w, blast)->getPosition(), vector3df(1 - 2, hull().Y + 1, hullZ + 2.5f));
}

} // namespace
