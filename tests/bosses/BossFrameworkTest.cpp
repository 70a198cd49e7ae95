// The pieces every boss fight shares, driven directly with a hit shape and a wreck position of
// the test's own, so no boss's phases get in the way.
#include "BossFixture.h"

#include "bosses/BossFight.h"
#include "stage/Combat.h"
#include "stage/PoolResets.h"

#include <vector>

namespace {

using irr::core::vector3df;

// Two overlapping spheres side by side and a small one farther ahead.
const vc::HitSphere testShape[] = {
    {vector3df(0, -2, -20), 2},
    {vector3df(3, -2, -20), 2},
    {vector3df(0, -2, -30), 1},
};
// Must match the number of spheres in testShape, because bossHitTest receives the array as a
// pointer and a count.
constexpr int testShapeSize = 3;

// Stands in for a boss's own wreck position function. It ignores the world and returns a fixed
// point, so a test can compare a blast's place exactly.
vector3df wreckAt(vc::World&) { return vector3df(4, -3, -25); }

// Calls the hit test directly on a live stage 1 boss instead of running a Play frame. Nothing
// moves between placing a shot and testing it, so distances in the tables hold to the last digit.
class BossHitTest : public BossFight {
protected:
    void SetUp() override {
        BossFight::SetUp();
        enterBossStage(1);
        w.frameTime = 16;
        w.bossPhase = 2;
        // The burst tests compare a node's texture with these pointers. If both sides were null
        // the comparisons would pass without proving anything.
        ASSERT_NE(w.firePurpleTexture, nullptr);
        ASSERT_NE(w.fireGreenTexture, nullptr);
    }

    // A shot in flight placed by hand, so a test decides exactly where it is.
    vc::Bullet& shotAt(const vector3df& at, vc::BulletKind kind) {
        // Takes the lowest free slot, so after resetFight the first shot lies in slot 0, the next
        // in slot 1 and so on. Tests that index w.bullets directly depend on this order.
        for (vc::Bullet& bullet : w.bullets) {
            if (bullet.free != 1) continue;
            vc::launchShot(w, bullet, at, vc::ShotLook{kind, w.firePurpleTexture, 0.02f, 0.2f, 500, 600});
            return bullet;
        }
        // A fatal ASSERT cannot be used in a function that returns a value, so the failure is
        // recorded and slot 0 is returned just to have a valid reference.
        ADD_FAILURE() << "bullet pool full";
        return w.bullets[0];
    }
    void hitTest() { vc::bossHitTest(w, testShape, testShapeSize); }

    // Back to a boss at full health and nothing in flight, between the cases of a table.
    void resetFight() {
        // Leaves w.stage, w.bossTimer and w.bossCount as they were, so a case that cares about
        // them has to set them after this call. Sounds are forgotten because played() counts since
        // the last forget, and the random queue is emptied so that a roll one case left unused
        // cannot feed the next.
        for (vc::Bullet& b : w.bullets) vc::releaseBullet(w, b);
        for (vc::Pickup& p : w.pickups) vc::releasePickup(w, p);
        for (vc::Explosion& e : w.explosions) e.life = 0;
        w.bossHealth = 100;
        w.bossPhase = 2;
        w.score = 0;
        w.powerCharge = 0;
        w.powerTime = 0;
        game.sound().forget();
        vc::clearRandomQueueForTest();
    }

    int burning() const {
        return static_cast<int>(std::count_if(std::begin(w.explosions), std::end(w.explosions),
                                              [](const vc::Explosion& e) { return e.life > 0; }));
    }
    int pickupsInUse() const {
        return static_cast<int>(std::count_if(std::begin(w.pickups), std::end(w.pickups),
                                              [](const vc::Pickup& p) { return p.free == 0; }));
    }
};

// The first two spheres have radius 2 and centres 3 apart, so x 1.5 lies 1.5 from both and must
// still cost the boss one hit. The point at z -22 is exactly 2 from the first centre and misses,
// which pins the comparison as strictly less than the radius.
TEST_F(BossHitTest, AShotInsideAnySphereHitsOnceAndOnlyStrictlyInside) {
    struct Case {
        const char* where;
        vector3df at;
        bool hits;
    };
    const Case cases[] = {
        {"first sphere", vector3df(0.5f, -2, -21), true},
        {"second sphere", vector3df(4, -2, -19), true},
        {"where the first two overlap", vector3df(1.5f, -2, -20), true},
        {"last sphere, above the field", vector3df(0, -1.5f, -30), true},
        {"on the first sphere's surface", vector3df(0, -2, -22), false},
        {"between the spheres", vector3df(0, -2, -25), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        resetFight();
        vc::Bullet& shot = shotAt(c.at, vc::PlayerShot);
        hitTest();
        if (c.hits) {
            EXPECT_EQ(shot.free, 1);
            EXPECT_EQ(vc::nodeOf(w, shot)->getEmitter(), nullptr) << "the shot's flame stops";
            // Also checked for the overlap case: counting both spheres there would leave 99.8 and
            // a score of 200.
            EXPECT_DOUBLE_EQ(w.bossHealth, 100 - 0.1);
            EXPECT_EQ(w.score, 100);
            EXPECT_EQ(w.powerCharge, 2);
            EXPECT_EQ(burning(), 1);
            EXPECT_EQ(played("resources/flare.wav"), 1);
        } else {
            EXPECT_EQ(shot.free, 0);
            EXPECT_NE(vc::nodeOf(w, shot)->getEmitter(), nullptr);
            EXPECT_EQ(w.bossHealth, 100);
            EXPECT_EQ(w.score, 0);
            EXPECT_EQ(burning(), 0);
        }
    }

    // Every shot in the shape counts, in one pass over the pool.
    resetFight();
    // These fill slots 0, 1 and 2, and the middle one lies 5 from the nearest centre. A score of
    // 200 shows that the pass neither stops after the first hit nor at a miss.
    shotAt(vector3df(0, -2, -20), vc::PlayerShot);
    shotAt(vector3df(0, -2, -25), vc::PlayerShot);
    shotAt(vector3df(3, -2, -20), vc::PlayerShot);
    hitTest();
    EXPECT_EQ(w.score, 200);
    EXPECT_EQ(w.bullets[1].free, 0);
}

TEST_F(BossHitTest, ShotKindsDecideDamageAndBurstPerStage) {
    struct Case {
        int stage;
        vc::BulletKind kind;
        double damage; // 0: the shot flies through
    };
    const Case cases[] = {
        {1, vc::PlayerShot, 0.1},  {1, vc::PowerShot, 0.2}, {3, vc::PlayerShot, 0.12}, {3, vc::PowerShot, 0.24},
        {5, vc::PlayerShot, 0.1},  {5, vc::PowerShot, 0.2}, {1, vc::EnemyShot, 0},     {3, vc::HeavyShot, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "stage " << c.stage << ", kind " << int(c.kind));
        resetFight();
        w.stage = static_cast<std::uint8_t>(c.stage);
        vc::Bullet& shot = shotAt(vector3df(0, -2, -20), c.kind);
        hitTest();
        if (c.damage == 0) {
            EXPECT_EQ(shot.free, 0);
            EXPECT_EQ(w.bossHealth, 100);
            EXPECT_EQ(w.score, 0);
            EXPECT_EQ(w.powerCharge, 0);
            EXPECT_EQ(played("resources/flare.wav"), 0);
            continue;
        }
        EXPECT_EQ(shot.free, 1);
        // The tolerance leaves room for rounding, since the damage may be subtracted in more than
        // one step.
        EXPECT_NEAR(w.bossHealth, 100 - c.damage, 1e-9);
        EXPECT_EQ(w.score, 100) << "a PowerShot scores like any other hit";
        EXPECT_EQ(w.powerCharge, 2);
        EXPECT_EQ(played("resources/flare.wav"), 1);
        // resetFight put out every explosion, so the burst takes slot 0.
        const vc::Explosion& burst = w.explosions[0];
        EXPECT_EQ(burst.life, 10);
        EXPECT_EQ(vc::nodeOf(w, burst)->getPosition(), vector3df(0, -2, -20));
        // shotAt launches every kind with the purple texture, so green here can only come from the
        // shot's kind and not from the look it was launched with.
        EXPECT_EQ(vc::nodeOf(w, burst)->getMaterial(0).getTexture(0),
                  c.kind == vc::PowerShot ? w.fireGreenTexture : w.firePurpleTexture);
    }
}

// Phase 6 is the destroyed boss. A PlayerShot at health 0.05 would leave -0.05 and a PowerShot at
// 0.15 the same, so both check that health is held at 0. Shots that reach the wreck still earn the
// usual 100 points and 2 charge.
TEST_F(BossHitTest, HealthEndsAtZeroAndEveryLaterHitStillScores) {
    struct Case {
        const char* what;
        std::uint8_t phase;
        double health;
        vc::BulletKind kind;
        double healthAfter;
        std::uint8_t phaseAfter;
    };
    const Case cases[] = {
        {"arriving", 1, 100, vc::PlayerShot, 100 - 0.1, 1},
        {"last hit lands exactly on 0", 3, 0.1, vc::PlayerShot, 0, 6},
        {"last hit overshoots", 2, 0.05, vc::PlayerShot, 0, 6},
        {"PowerShot's second half overshoots", 4, 0.15, vc::PowerShot, 0, 6},
        {"already destroyed", 6, 0, vc::PlayerShot, 0, 6},
        {"already destroyed, PowerShot", 6, 0, vc::PowerShot, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetFight();
        w.bossPhase = c.phase;
        w.bossHealth = c.health;
        // Values other than 0, so that a reset and an untouched clock can be told apart
        // afterwards.
        w.bossTimer = 37;
        w.bossCount = 3;
        shotAt(vector3df(0, -2, -20), c.kind);
        hitTest();
        EXPECT_NEAR(w.bossHealth, c.healthAfter, 1e-9);
        // The tolerance above would let a tiny negative health through; this does not.
        EXPECT_GE(w.bossHealth, 0);
        EXPECT_EQ(w.bossPhase, c.phaseAfter);
        EXPECT_EQ(w.score, 100);
        EXPECT_EQ(w.powerCharge, 2);
        // Only the hit that moves the boss into phase 6 is held to clearing the timer and the
        // count. For a boss already in phase 6 neither is checked.
        if (c.phase != 6 && c.phaseAfter == 6) {
            EXPECT_EQ(w.bossTimer, 0) << "the wreck's clock starts from 0";
            EXPECT_EQ(w.bossCount, 0);
        }
        if (c.phaseAfter != 6) {
            EXPECT_EQ(w.bossTimer, 37);
            EXPECT_EQ(w.bossCount, 3);
        }
    }
}

// Each hit adds 2 charge, and reaching 100 converts it. 97 becomes 99 and stays; 98 becomes 100
// and 99 becomes 101, and both end at 0 charge with 100 power time, so the surplus point is
// dropped and not carried over.
TEST_F(BossHitTest, AFullChargeTurnsIntoPowerTimeAtOnce) {
    struct Case {
        int charge;
        int chargeAfter;
        double powerTime;
    };
    for (const Case c : {Case{97, 99, 0}, Case{98, 0, 100}, Case{99, 0, 100}}) {
        SCOPED_TRACE(c.charge);
        resetFight();
        // resetFight does not touch the player's burst, so it is set back to orange here;
        // otherwise the green from one case would still be there in the next.
        w.playerBurst->setMaterialTexture(0, w.fireOrangeTexture);
        w.powerCharge = c.charge;
        shotAt(vector3df(0, -2, -20), vc::PlayerShot);
        hitTest();
        EXPECT_EQ(w.powerCharge, c.chargeAfter);
        EXPECT_EQ(w.powerTime, c.powerTime);
        EXPECT_EQ(w.playerBurst->getMaterial(0).getTexture(0),
                  c.powerTime > 0 ? w.fireGreenTexture : w.fireOrangeTexture);
    }
}

// random(100) is the generator's 0..32767 scaled, so a queued 327 is 0.998 and 328 is 1.001.
TEST_F(BossHitTest, HitsDropPickupsByTheBossChanceAndMostlyRepairs) {
    struct Case {
        const char* what;
        int stage;
        std::uint8_t phase;
        int chanceRoll;
        int kindRoll;
        bool drops;
        vc::PickupKind kind;
    };
    const Case cases[] = {
        {"stage 1 just under 1", 1, 2, 327, 3277, true, vc::Repair},
        {"stage 1 just over 1", 1, 2, 328, 0, false, vc::Repair},
        {"stage 5 just under 1, kind roll just under 10", 5, 2, 327, 3276, true, vc::FullRepair},
        {"stage 3 just under 4", 3, 2, 1310, 4915, true, vc::Repair}, // 15: a fighter's would be a FullRepair
        {"stage 3 just over 4", 3, 2, 1311, 0, false, vc::Repair},
        {"destroyed boss still drops", 1, 6, 0, 32767, true, vc::Repair},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetFight();
        w.stage = static_cast<std::uint8_t>(c.stage);
        w.bossPhase = c.phase;
        w.bossHealth = c.phase == 6 ? 0 : 100;
        // Rolls are handed out in the order they were queued, so the chance must go in before the
        // kind. When nothing drops, the second roll may stay behind until resetFight clears it.
        vc::queueRandomForTest(c.chanceRoll);
        vc::queueRandomForTest(c.kindRoll);
        shotAt(vector3df(1, -2, -21), vc::PlayerShot);
        hitTest();
        ASSERT_EQ(pickupsInUse(), c.drops ? 1 : 0);
        // The kind in a row without a drop is only a filler and is not compared.
        if (!c.drops) continue;
        const vc::Pickup& pickup = w.pickups[0];
        EXPECT_EQ(pickup.kind, c.kind);
        // The pickup appears where the shot was, (1, -2, -21), and not at the centre of the sphere
        // it hit.
        EXPECT_EQ(pickup.x, 1);
        EXPECT_EQ(pickup.y, -2);
        EXPECT_EQ(pickup.z, -21);
    }

    // No free pickup slot: no pickup, but the hit counts in full.
    resetFight();
    // A chance roll of 0 would drop a pickup on any of these stages, so only the full pool can
    // prevent it.
    for (vc::Pickup& p : w.pickups) p.free = 0;
    vc::queueRandomForTest(0);
    shotAt(vector3df(1, -2, -21), vc::PlayerShot);
    hitTest();
    EXPECT_EQ(w.score, 100);
    EXPECT_EQ(burning(), 1);
}

// The return value is the number of shots that found a slot. After the first volley's 3, another
// bulletPoolSize - 4 single shots leave exactly one slot free, so the second volley places 1 of 3
// and adds no sound to the count. This relies on the pool being empty when the stage is entered.
TEST_F(BossFight, AVolleyFillsFreeSlotsAndSoundsOnlyWhenComplete) {
    enterBossStage(1);
    const float xs[] = {-1, 0, 1};
    EXPECT_EQ(vc::bossVolley(w, xs, 3, -20), 3);
    EXPECT_EQ(shotsOfKind(vc::EnemyShot), 3);
    EXPECT_EQ(played("resources/shoot.wav"), 1);
    for (int i = 0; i < vc::bulletPoolSize - 4; ++i) vc::bossVolleyShot(w, 0, -10);
    EXPECT_EQ(vc::bossVolley(w, xs, 3, -20), 1);
    EXPECT_EQ(played("resources/shoot.wav"), 1);
}

// With slots 0 and 2 taken, the three x values go to slots 1, 3 and 4 in the order given, and slot
// 5 stays free to show that nothing extra was fired.
TEST_F(BossFight, AVolleySkipsSlotsInUseInSlotOrder) {
    enterBossStage(1);
    w.bullets[0].free = 0;
    w.bullets[2].free = 0;
    const float xs[] = {-1, 0, 1};
    ASSERT_EQ(vc::bossVolley(w, xs, 3, -20), 3);
    EXPECT_EQ(w.bullets[1].x, -1);
    EXPECT_EQ(w.bullets[3].x, 0);
    EXPECT_EQ(w.bullets[4].x, 1);
    EXPECT_EQ(w.bullets[5].free, 1);
}

TEST_F(BossFight, BossBulletsTakeTheirKindAndLook) {
    enterBossStage(3);
    struct Case {
        const char* what;
        bool (*shoot)(vc::World&, float, float);
        vc::BulletKind kind;
        float scale;
        float size;
        irr::video::ITexture* texture;
    };
    const Case cases[] = {
        {"volley shot", vc::bossVolleyShot, vc::EnemyShot, 0.02f, 0.2f, w.fireOrangeTexture},
        {"heavy shot", vc::heavyShot, vc::HeavyShot, 0.04f, 0.4f, w.fireRedTexture},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.texture, nullptr);
        vc::Bullet& slot = w.bullets[0];
        // Freeing slot 0 makes each case land there again, since shots take the lowest free slot.
        vc::releaseBullet(w, slot);
        game.sound().forget();
        ASSERT_TRUE(c.shoot(w, 2.5f, -18));
        EXPECT_EQ(slot.free, 0);
        EXPECT_EQ(slot.kind, c.kind);
        EXPECT_EQ(vector3df(slot.x, slot.y, slot.z), vector3df(2.5f, -2, -18));
        EXPECT_EQ(vc::nodeOf(w, slot)->getPosition(), vector3df(2.5f, -2, -18));
        EXPECT_EQ(vc::nodeOf(w, slot)->getScale(), vector3df(c.scale, c.scale, c.scale));
        EXPECT_EQ(vc::nodeOf(w, slot)->getMaterial(0).getTexture(0), c.texture);
        irr::scene::IParticleEmitter* emitter = vc::nodeOf(w, slot)->getEmitter();
        ASSERT_NE(emitter, nullptr);
        // The cast below is unchecked, so the emitter's type has to be confirmed first.
        ASSERT_EQ(emitter->getType(), irr::scene::EPET_BOX);
        EXPECT_EQ(static_cast<irr::scene::IParticleBoxEmitter*>(emitter)->getBox(),
                  irr::core::aabbox3df(-0.2f, 0, -50, 0.2f, 1, 0));
        EXPECT_EQ(emitter->getMinStartSize(), irr::core::dimension2df(c.size, c.size));
        EXPECT_EQ(emitter->getMinParticlesPerSecond(), 600u);
        EXPECT_EQ(emitter->getMaxParticlesPerSecond(), 700u);
        EXPECT_EQ(played("resources/shoot.wav"), 0) << "a single shot is silent; the volley sounds";
    }
    // With every slot taken the shot reports false, which is how a caller learns that nothing was
    // fired.
    for (vc::Bullet& b : w.bullets) b.free = 0;
    EXPECT_FALSE(vc::heavyShot(w, 0, -10));
}

// Drives destroyedStep by itself, without the rest of the Play frame. Explosions therefore do not
// burn down between steps, and every step is w.frameTime long.
class WreckTest : public BossFight {
protected:
    // A destroyed boss of the given stage with its nodes at y -2.
    void destroyedOn(int stage) {
        enterBossStage(stage);
        w.frameTime = 16;
        w.bossPhase = vc::BossDestroyed;
        w.bossShotTimer = 0;
        w.shake = 0;
        const vc::BossParameters& boss = vc::bossParameters(w.stage);
        for (int i = 0; i < boss.nodeCount; ++i) {
            // The boss parameters list the nodes as pointers to members of the world, so one loop
            // serves bosses made of one hull or several parts.
            irr::scene::IAnimatedMeshSceneNode* node = w.*boss.nodes[i];
            ASSERT_NE(node, nullptr);
            // Each node gets an x of its own, its index, so that a sideways drift or nodes moved
            // onto one another would show.
            node->setPosition(vector3df(static_cast<float>(i), -2, -30));
            node->setRotation(vector3df(0, 90, 0));
        }
    }
    void step() { vc::destroyedStep(w, wreckAt); }
    int burning() const {
        return static_cast<int>(std::count_if(std::begin(w.explosions), std::end(w.explosions),
                                              [](const vc::Explosion& e) { return e.life > 0; }));
    }
};

// Sinking is 0.00625 per ms and the spin 1 degree per 16 ms. At 16 ms that is 0.1 down and 1
// degree, at 40 ms 0.25 and 2.5 degrees. The blast clock advances by the same 16 ms units.
TEST_F(WreckTest, EveryNodeSinksAndSpinsAtTheFrameRate) {
    struct Case {
        int stage;
        int frameMs;
    };
    for (const Case c : {Case{1, 16}, Case{3, 40}, Case{5, 7}}) {
        SCOPED_TRACE(::testing::Message() << "stage " << c.stage << ", " << c.frameMs << " ms");
        destroyedOn(c.stage);
        w.frameTime = c.frameMs;
        step();
        const vc::BossParameters& boss = vc::bossParameters(w.stage);
        for (int i = 0; i < boss.nodeCount; ++i) {
            SCOPED_TRACE(i);
            const irr::scene::IAnimatedMeshSceneNode* node = w.*boss.nodes[i];
            EXPECT_FLOAT_EQ(node->getPosition().Y, -2 - c.frameMs * 0.00625f);
            EXPECT_FLOAT_EQ(node->getPosition().X, static_cast<float>(i)) << "the wreck sinks straight down";
            EXPECT_FLOAT_EQ(node->getRotation().Y, 90 + c.frameMs / 16.0f);
        }
        EXPECT_DOUBLE_EQ(w.bossShotTimer, c.frameMs / 16.0);
        EXPECT_FALSE(w.stageClear);
    }
}

TEST_F(WreckTest, TheStageClearsWhenTheFirstNodeHasSunkPast30) {
    for (int stage : {1, 3, 5}) {
        SCOPED_TRACE(stage);
        destroyedOn(stage);
        w.stageClear = false;
        irr::scene::IAnimatedMeshSceneNode* first = w.*vc::bossParameters(w.stage).nodes[0];
        double seconds = 0;
        // From y -2 to -30 is 28 units at 0.1 a step, or 280 steps of 0.016 s, which gives 4.48 s.
        // The tolerance covers one more step, as the node must be below -30 and not just at it.
        // The 10 s limit ends the loop if the stage never clears.
        while (!w.stageClear && seconds < 10) {
            step();
            seconds += 0.016;
        }
        EXPECT_NEAR(seconds, 4.48, 0.02);
        EXPECT_LT(first->getPosition().Y, -30);
    }

    // The station's parts sinking first do not end the stage; only the core counts.
    destroyedOn(5);
    // destroyedOn put every node at y -2. Moving only these two to -40 leaves the first node far
    // above -30 after the step.
    w.stageClear = false;
    w.stationC1->setPosition(vector3df(0, -40, -30));
    w.stationC2->setPosition(vector3df(0, -40, -30));
    step();
    EXPECT_FALSE(w.stageClear);
}

// At 16 ms the clock gains 1 per step. On stages 1 and 3 a blast needs more than 20, so it comes
// on step 21 and, with the clock back at 0, again on 42 and 63. On stage 5 it comes each time the
// clock reaches 16.
TEST_F(WreckTest, OneBlastPerIntervalWhateverSlotsAreFree) {
    struct Case {
        int stage;
        std::vector<int> blastFrames;
    };
    const Case cases[] = {
        {1, {21, 42, 63}},
        {3, {21, 42, 63}},
        {5, {16, 32, 48, 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        destroyedOn(c.stage);
        game.sound().forget();
        std::vector<int> blastFrames;
        for (int frame = 1; frame <= 64; ++frame) {
            // Blasts keep their life here, so the number burning can only grow, and a rise marks
            // the step that set one off.
            const int before = burning();
            step();
            if (burning() > before) blastFrames.push_back(frame);
            EXPECT_LE(burning() - before, 1);
        }
        EXPECT_EQ(blastFrames, c.blastFrames);
        EXPECT_EQ(played("resources/explo.wav"), static_cast<int>(c.blastFrames.size()));
        EXPECT_EQ(vc::nodeOf(w, w.explosions[0])->getPosition(), wreckAt(w));
    }

    // A full pool: no blast, and the interval starts over all the same.
    destroyedOn(1);
    for (vc::Explosion& e : w.explosions) e.life = 5;
    game.sound().forget();
    // One more step takes the clock to 21, past the interval, so a blast is due with no slot to
    // hold it. The clock must return to 0 even so, while the sound and the shake are left out.
    w.bossShotTimer = 20;
    step();
    EXPECT_EQ(w.bossShotTimer, 0);
    EXPECT_EQ(played("resources/explo.wav"), 0);
    EXPECT_EQ(w.shake, 0);
}

TEST_F(WreckTest, ABlastShakesOnlyAStillCameraAndBurnsWithTheBossSize) {
    struct Case {
        int stage;
        double shakeBefore;
        double shakeAfter;
        bool small;
        float size;
    };
    const Case cases[] = {
        {1, 0, 20, true, 1.6f},
        {3, 0, 20, true, 1.6f},
        {5, 0, 20, true, 1.8f},
        {1, 7, 7, false, 1.6f}, // a shake already running is left alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "stage " << c.stage << ", shake " << c.shakeBefore);
        destroyedOn(c.stage);
        for (vc::Explosion& e : w.explosions) e.life = 0;
        // Slot 0 is kept burning, so the blast has to go to slot 1 and must not overwrite the
        // explosion already there.
        w.explosions[0].life = 3;
        // Set after destroyedOn, which clears the shake. With 7 still running, both the 7 and the
        // false flag must survive; from 0 the blast starts a small shake of 20.
        w.shake = c.shakeBefore;
        w.shakeSmall = false;
        game.sound().forget();
        vc::wreckBlast(w, vector3df(1, 2, 3));
        const vc::Explosion& blast = w.explosions[1];
        EXPECT_EQ(blast.life, 20);
        EXPECT_EQ(w.explosions[0].life, 3);
        EXPECT_EQ(w.shake, c.shakeAfter);
        EXPECT_EQ(w.shakeSmall, c.small);
        EXPECT_EQ(played("resources/explo.wav"), 1);
        EXPECT_TRUE(vc::nodeOf(w, blast)->isVisible());
        EXPECT_EQ(vc::nodeOf(w, blast)->getPosition(), vector3df(1, 2, 3));
        EXPECT_EQ(vc::nodeOf(w, blast)->getMaterial(0).getTexture(0), w.fireTexture);
        // All four cases use slot 1, so an affector kept from an earlier blast would make this 2.
        EXPECT_EQ(vc::nodeOf(w, blast)->getAffectors().size(), 1u);
        irr::scene::IParticleEmitter* emitter = vc::nodeOf(w, blast)->getEmitter();
        ASSERT_NE(emitter, nullptr);
        EXPECT_EQ(emitter->getMinStartSize(), irr::core::dimension2df(c.size, c.size));
        EXPECT_EQ(emitter->getMaxStartSize(), irr::core::dimension2df(c.size, c.size));
        EXPECT_EQ(emitter->getMinParticlesPerSecond(), 800u);
        EXPECT_EQ(emitter->getMaxLifeTime(), 500u);
    }
}

// A wreck blast goes off inside the hull (the station's always do), so it is drawn over it; the
// next burst in the same slot is hidden behind hulls again.
TEST_F(WreckTest, ABlastShowsOverTheWreckAndTheSlotsNextBurstDoesNot) {
    destroyedOn(5);
    for (vc::Explosion& e : w.explosions) e.life = 0;
    vc::wreckBlast(w, vector3df(0, -2, -32));
    // With ZBuffer off, Irrlicht draws the particles without a depth test, so the hull cannot
    // cover them.
    EXPECT_FALSE(vc::nodeOf(w, w.explosions[0])->getMaterial(0).ZBuffer);
    // Freeing slot 0 makes the hit burst reuse the same node. Material settings stay on a node
    // until changed, so the burst is only hidden behind hulls if the depth test is switched on
    // again.
    vc::releaseExplosion(w, w.explosions[0]);
    vc::hitBurst(w, vector3df(0, -2, -27), w.firePurpleTexture);
    EXPECT_TRUE(vc::nodeOf(w, w.explosions[0])->getMaterial(0).ZBuffer);
}

} // namespace
