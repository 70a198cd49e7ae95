#include "CombatFixture.h"

#include "stage/PlayerShip.h"

#include <functional>

namespace {

using irr::core::vector3df;

class DeathSpinOrder : public CombatTest {
public:
    // Kills the wreck's owner and reads the spin it was given.
    vector3df playerDies() {
        w.health = 0;
        vc::playerStep(w);
        return w.deathSpin;
    }
    vector3df fighterDies() {
        vc::AIShip& fighter = fighterAt(0, -30, 0);
        fighter.hp = 1;
        shotAt(vector3df(fighter.x, fighter.y, fighter.z), vc::PlayerShot);
        vc::bulletStep(w);
        EXPECT_EQ(fighter.dying, 1);
        return fighter.spin;
    }
};

// The spin is rolled as three draws; they must be taken in x, y, z order whatever the compiler
// does with the arguments of one call.
TEST_F(DeathSpinOrder, WreckSpinTakesConsecutiveDrawsAsXThenYThenZ) {
    const struct {
        const char* wreck;
        std::function<vector3df(DeathSpinOrder&)> dies;
    } cases[] = {
        {"player ship", &DeathSpinOrder::playerDies},
        {"fighter", &DeathSpinOrder::fighterDies},
    };
    // A rising run of draws: the spin's parts rise by one draw's step only when drawn x, y, z.
    constexpr int step = 1000;
    const float drawStep = static_cast<float>(step / 32767.0 * 10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wreck);
        vc::clearRandomQueueForTest();
        for (int i = 1; i <= 30; ++i) vc::queueRandomForTest(i * step);
        const vector3df spin = c.dies(*this);
        EXPECT_NEAR(spin.Y - spin.X, drawStep, 1e-4) << spin.X << " " << spin.Y << " " << spin.Z;
        EXPECT_NEAR(spin.Z - spin.Y, drawStep, 1e-4) << spin.X << " " << spin.Y << " " << spin.Z;
    }
}

} // namespace
