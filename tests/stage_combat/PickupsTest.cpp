/*
 * Checks dropping, collecting and losing pickups. Queued random values decide the drop roll and
 * then the kind, in that order, so a test must queue them before it calls dropPickup. pickupStep
 * then moves the pickups and hands out health and score.
 */
#include "CombatFixture.h"

namespace {

using irr::core::vector3df;

int pickupsInUse(const vc::World& w) {
    return static_cast<int>(std::count_if(std::begin(w.pickups), std::end(w.pickups),
                                          [](const vc::Pickup& p) { return p.free == 0; }));
}

TEST_F(CombatTest, PickupsRepairWithinAHundredAndScore) {
    struct Case {
        int kindRoll; // the second random(100): above 20 gives a Repair
        double health;
        double healthAfter;
        double scoreAfter;
    };
    // A Repair gives 40 health: 30 becomes 70, while 80 stops at 100. The other kind takes 30 all
    // the way to 100 and scores 5000.
    const Case cases[] = {{32767, 80, 100, 2000}, {32767, 30, 70, 2000}, {0, 30, 100, 5000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.health);
        w.health = c.health;
        w.score = 0;
        // The first draw is the drop roll; 0 passes the chance of 10.
        vc::queueRandomForTest(0);
        vc::queueRandomForTest(c.kindRoll);
        vc::dropPickup(w, 0.3f, -2.2f, 10, vc::fighterRepairAbove);
        ASSERT_EQ(pickupsInUse(w), 1);
        // Only x and z count: the ship may fly at another height.
        placePlayer(vector3df(0, 0, -2));
        vc::pickupStep(w);
        EXPECT_EQ(pickupsInUse(w), 0);
        EXPECT_EQ(w.health, c.healthAfter);
        EXPECT_EQ(w.score, c.scoreAfter);
    }
}

TEST_F(CombatTest, PickupsDriftPastADyingPlayerAndLeave) {
    w.health = 0;
    // Rolls end at 100, so a chance of 101 drops for certain.
    vc::dropPickup(w, 0, -2, 101, vc::fighterRepairAbove);
    vc::pickupStep(w);
    EXPECT_EQ(pickupsInUse(w), 1);
    EXPECT_FLOAT_EQ(w.pickups[0].z, -2 + 0.1f);
    // 1000 ms are 62.5 ticks, a drift of about 6.25 units, which carries the pickup out of the
    // field.
    w.frameTime = 1000;
    vc::pickupStep(w);
    EXPECT_EQ(pickupsInUse(w), 0);
}

TEST_F(CombatTest, DropChanceAndFullPool) {
    struct Case {
        double health;
        std::uint8_t stage;
        double chance;
    };
    // Starts from 10; health below 50 adds 10, and so does a stage from 4 on, giving 30 for both.
    for (const Case& c : {Case{100, 1, 10}, Case{50, 3, 10}, Case{49, 1, 20}, Case{100, 4, 20}, Case{10, 5, 30}}) {
        w.health = c.health;
        w.stage = c.stage;
        EXPECT_EQ(vc::fighterDropChance(w), c.chance) << c.health << " health on stage " << int(c.stage);
    }
    // A roll just above the chance does not drop.
    vc::queueRandomForTest(3277); // random(100) = 10.0009
    vc::dropPickup(w, 0, -10, 10, vc::fighterRepairAbove);
    EXPECT_EQ(pickupsInUse(w), 0);
    // One drop more than the pool holds; the last finds no slot and is lost.
    for (int i = 0; i < vc::pickupPoolSize + 1; ++i) vc::dropPickup(w, 0, -10, 101, vc::fighterRepairAbove);
    EXPECT_EQ(pickupsInUse(w), vc::pickupPoolSize);
}

} // namespace
