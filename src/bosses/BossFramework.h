#pragma once
// What the three boss fights share: their parameters, the hit test and what a hit does, boss
// bullets, the wreck blasts and the sinking of a destroyed boss.
#include "stage/World.h"

namespace vc {

enum BossPhase : std::uint8_t {
    BossWaiting = 0,
    BossArriving = 1,
    BossDestroyed = 6,
};

// Most nodes a boss is made of (the station: core and two parts).
constexpr int bossNodeMax = 3;

struct BossParameters {
    double damage;          // bossHealth per hit (twice that for a PowerShot)
    double dropChance;      // a hit drops a pickup when this > random(100)
    double wreckInterval;   // a wreck blast when bossShotTimer passes this, in phase 6
    float blastSize;        // particle size of a wreck blast
    float lastBlastSize;    // of the fireball as the wreck goes down: the station's the game's largest
    int nodeCount;
    irr::scene::IAnimatedMeshSceneNode* World::*nodes[bossNodeMax]; // the first one decides when it has sunk
};

// The parameters of the boss of a boss stage (1, 3 or 5); the battleship's for any other stage.
const BossParameters& bossParameters(std::uint8_t stage);

// One sphere of a boss's hit shape.
struct HitSphere {
    irr::core::vector3df centre;
    float radius;
};

// Every player shot in a sphere of the shape (tested in order, the first one hit decides) hits
// the boss. Enemy shots fly through.
void bossHitTest(World& world, const HitSphere* shape, int sphereCount);
// One hit of a player shot on the current boss.
void bossHit(World& world, Bullet& bullet);

// One boss bullet in the first free slot; false when the pool is full.
bool bossVolleyShot(World& world, float x, float z);
bool heavyShot(World& world, float x, float z);
// A volley of bossVolleyShot bullets at the given x, in slot order; the shot sound only when
// every bullet found a slot. Returns the number fired.
int bossVolley(World& world, const float* xs, int count, float z);

// The large blast around a destroyed boss, in the first free explosion slot.
void wreckBlast(World& world, const irr::core::vector3df& position);

// Phase 6: the boss's nodes sink and spin, the stage is cleared once the first node is below y -30,
// and a wreck blast goes off at wreckPosition(world) once per interval.
using WreckPosition = irr::core::vector3df (*)(World& world);
void destroyedStep(World& world, WreckPosition wreckPosition);

// The boss's phase clock and volley cooldown advance by this many units per frame (16 ms each).
inline double bossUnits(const World& world) { return world.frameTime / 16.0; }

// One frame of the sideways sway of the destroyer and the station, from x: bossSwayVel builds
// toward the heading (bossCount 0 toward +x, 1 toward -x), which turns once past x ±3, so inertia
// carries the boss a little beyond. Returns this frame's step in x.
float bossSwayStep(World& world, float x);

} // namespace vc
