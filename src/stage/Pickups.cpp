// Repair pickups: dropped by destroyed ships, drifting toward the player, collected by flying into them.
#include "math/MathLib.h"
#include "shell/Particles.h"
#include "stage/Combat.h"
#include "stage/GameRules.h"
#include "stage/PoolResets.h"
#include "stage/StageStart.h"

namespace vc {

namespace {

using irr::core::vector3df;

// The player is kept at z -1.2 or farther ahead, so a pickup past 2 can no longer be reached.
constexpr float pickupGone = 2.0f;
constexpr double collectRadius = 0.4;
constexpr double repairHealth = 40;
constexpr int repairScore = 2000;
constexpr int fullRepairScore = 5000;

struct PickupLook {
    float scale;
    EmitterSettings glow;
};
const PickupLook repairLook{0.025f, EmitterSettings{vector3df(0, 0.001f, 0), 200, 300, 600, 800, 180, 0.25f}};
const PickupLook fullRepairLook{0.04f, EmitterSettings{vector3df(0, 0.002f, 0), 400, 500, 800, 1000, 180, 0.4f}};


// The leading 2 of min is the number of values compared. A repair at health 30 gives 70, and at 75
// it gives 100, not 115.
void collect(World& world, Pickup& pickup) {
    if (pickup.kind == Repair) {
        world.score += repairScore;
        world.health = min(2, fullHealth, world.health + repairHealth);
    } else {
        world.score += fullRepairScore;
        world.health = fullHealth;
    }
    releasePickup(world, pickup);
}

} // namespace

// In percent, from 10 up to 30: at health 49 on stage 4 it is 20 + 10, while at exactly 50 the
// lower base of 10 counts.
double fighterDropChance(const World& world) {
    double chance = world.health < 50 ? 20 : 10;
    if (world.stage == 4 || world.stage == 5) chance += 10;
    return chance;
}

// The first draw decides whether anything drops, and the second, made only once a slot is found,
// decides the kind. A change to this order shifts every later random number of the game.
void dropPickup(World& world, float x, float z, double chance, double repairAbove) {
    if (!(chance > random(100))) return;
    Pickup* pickup = firstFreePickup(world);
    if (!pickup) return;
    pickup->x = x;
    pickup->y = fieldY;
    pickup->z = z;
    pickup->free = 0;
    nodeOf(world, *pickup)->setPosition(vector3df(x, fieldY, z));
    nodeOf(world, *pickup)->setMaterialTexture(0, world.fireRedTexture);
    // A higher repairAbove makes full repairs more frequent: with 70, a draw of 80 gives a repair
    // and a draw of 50 a full one.
    const bool repair = random(100) > repairAbove;
    pickup->kind = repair ? Repair : FullRepair;
    const PickupLook& look = repair ? repairLook : fullRepairLook;
    if (!nodeOf(world, *pickup)) return;
    nodeOf(world, *pickup)->setScale(vector3df(look.scale, look.scale, look.scale));
    // Emitted at the full rate whatever the frame rate, like the bursts.
    setBurstEmitter(nodeOf(world, *pickup), look.glow);
}

void pickupStep(World& world) {
    const double t = world.frameTime;
    const vector3df ship = world.playerShip->getPosition();
    for (Pickup& pickup : world.pickups) {
        if (pickup.free != 0) continue;
        const float oldZ = pickup.z;
        pickup.z = static_cast<float>(pickup.z + t * stageClockRate);
        // The node and the reach test below both use the place before this frame's move, so a
        // pickup is collected where it is seen.
        nodeOf(world, pickup)->setPosition(vector3df(pickup.x, pickup.y, oldZ));
        if (pickup.z > pickupGone) {
            releasePickup(world, pickup);
            continue;
        }
        // A dead player must not collect: health above 0 would send playerStep back to flying in
        // the middle of the death sequence.
        if (world.health > 0 && point_distance(pickup.x, oldZ, ship.X, ship.Z) < collectRadius) collect(world, pickup);
    }
}

} // namespace vc
