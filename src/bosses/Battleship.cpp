// The battleship, boss of stage 1. It sails in from the left and lies broadside launching 19 waves
// of fighters, turns its bow to the player, closes in firing fans of bullets, backs off still
// firing, turns broadside again and launches the next waves. Shot down, it sinks spinning and
// exploding.
#include "bosses/Battleship.h"

#include "bosses/BossFramework.h"
#include "math/MathLib.h"
#include "stage/EnemyShips.h"
#include "stage/GameRules.h"
#include "stage/ShipKinds.h"

namespace vc {

namespace {

using irr::core::vector3df;

enum BattleshipPhase : std::uint8_t {
    BattleshipWaves = 2,
    BattleshipAttack = 3,
    BattleshipRetreat = 4,
    BattleshipTurnBack = 5,
};

// Headings about y: broadside while launching, bow toward the player while attacking. A quarter
// turn takes 14.4 s.
constexpr double broadside = 270;
constexpr double facingPlayer = 180;
constexpr double turnSpeed = 0.00625; // degrees per ms

// It sails in from x -65 to its station in 10.0 s, drifts to the middle while turning to attack
// and back while turning broadside; either drift is done before the turn is. Limits are doubles
// so the float position compares against the exact value.
constexpr double sailSpeed = 0.00625; // units per ms
constexpr double stationX = -2.4;
constexpr double attackX = 0;
constexpr double driftSpeed = 0.0001875; // units per ms
// Closing in while attacking, backing off while retreating.
constexpr double closeInSpeed = 0.00625; // units per ms
constexpr double closestZ = -26;
constexpr double farthestZ = -46;
// Attack and retreat each last this long, in units of bossTimer.
constexpr double fightPhaseUnits = 1000;

// Waves: one is launched when bossTimer reaches waveDueUnits; the next follows after its pattern's
// pause. Waves 10 to 18 repeat patterns 0 to 8; heights and kinds come from setY and setKind.
constexpr int waveCount = 19;
constexpr int wavePatternCount = 10;
constexpr double waveDueUnits = 60;
constexpr float waveZ = -35;
constexpr int maxWaveSize = 3;
struct WavePattern {
    int size;
    float xs[maxWaveSize];
    double pauseAfter; // units until the next wave
};
const WavePattern wavePatterns[wavePatternCount] = {
    {1, {3.8f}, 10},
    {1, {0}, 10},
    {1, {-3.8f}, 120},
    {3, {-3.8f, 0, 3.8f}, 120},
    {3, {-3.8f, 0, 3.8f}, 120},
    {3, {-3.8f, 0, 3.8f}, 120},
    {1, {-3.8f}, 10},
    {1, {0}, 10},
    {1, {3.8f}, 120},
    {3, {-3.8f, 0, 3.8f}, 120},
};

// Volleys: x offsets from the hull of each bullet, in slot order, fired just off the bow. On Wide
// and Close the right-hand three start one step further out than the left-hand three.
constexpr int maxVolleySize = 6;
struct VolleyPattern {
    int count;
    double offsets[maxVolleySize];
};
const VolleyPattern narrowVolley{3, {-0.18, 0, 0.18}};
const VolleyPattern wideVolley{6, {-1.8, -1.98, -2.16, 1.98, 2.16, 2.34}};
const VolleyPattern spreadVolley{5, {-2.5, -1.25, 0, 1.25, 2.5}};
const VolleyPattern closeVolley{6, {-1.2, -1.38, -1.56, 1.38, 1.56, 1.74}};
// The patterns in turn, counted by bossCount, which runs on from the attack into the retreat.
const VolleyPattern* const attackVolleys[] = {&narrowVolley, &wideVolley, &spreadVolley, &closeVolley};
const VolleyPattern* const retreatVolleys[] = {&narrowVolley, &wideVolley, &closeVolley};
constexpr double volleyAheadZ = 13;
constexpr double volleyCooldown = 30;
constexpr double firstVolleyUnits = 10; // after the turn is complete

// Hit shape: four spheres along the keel, at these distances from the hull's position toward the
// bow, tested in this order.
constexpr int hitSphereCount = 4;
constexpr float hitSphereRadius = 4;
constexpr float hitSphereAlongKeel[hitSphereCount] = {9, 4, -7.6f, -2};

// The keel's angle in the x-z plane for a heading r; the bow points along (cos a, 0, -sin a).
double keelAngle(double heading) { return heading - 90; }

irr::scene::IAnimatedMeshSceneNode& hull(World& world) { return *world.battleship; }

void startWaves(World& world) {
    world.bossPhase = BattleshipWaves;
    world.bossTimer = 0;
    world.bossCount = 0;
}

void coolDown(World& world) { world.bossShotTimer = max(2, 0.0, world.bossShotTimer - bossUnits(world)); }

// A volley when the cooldown has run out; bossCount picks the pattern and counts the volley even
// when a full bullet pool cut it short.
void fireWhenReady(World& world, const vector3df& at, const VolleyPattern* const* patterns, int patternCount) {
    if (world.bossShotTimer != 0) return;
    const VolleyPattern& volley = *patterns[world.bossCount % patternCount];
    float xs[maxVolleySize];
    for (int n = 0; n < volley.count; ++n) xs[n] = static_cast<float>(at.X + volley.offsets[n]);
    bossVolley(world, xs, volley.count, static_cast<float>(at.Z + volleyAheadZ));
    world.bossCount += 1;
    world.bossShotTimer = volleyCooldown;
}

// Phase 0: shown broadside at its start place, far to the left.
void appear(World& world) {
    hull(world).setVisible(true);
    hull(world).setRotation(vector3df(0, static_cast<float>(broadside), 0));
    world.bossPhase = BossArriving;
}

// Phase 1: sails in to its station.
void arrive(World& world) {
    vector3df at = hull(world).getPosition();
    if (at.X < stationX) at.X = static_cast<float>(at.X + world.frameTime * sailSpeed);
    if (at.X >= stationX) {
        at = vector3df(static_cast<float>(stationX), fieldY, at.Z);
        startWaves(world);
    }
    hull(world).setPosition(at);
}

// Phase 2: the waves of fighters, then the attack. A full ship pool makes a wave smaller, and the
// count runs on all the same.
void launchWaves(World& world) {
    world.bossTimer += bossUnits(world);
    if (world.bossTimer < waveDueUnits) return;
    const std::int32_t wave = world.bossCount;
    const WavePattern& pattern = wavePatterns[wave > 9 ? wave - 10 : wave];
    for (std::int8_t n = 0; n < pattern.size; ++n) {
        if (!spawnWaveFighter(world, pattern.xs[n], static_cast<float>(setY(n, wave)), waveZ, setKind(n, wave)))
            break;
    }
    world.bossTimer = waveDueUnits - pattern.pauseAfter;
    world.bossCount += 1;
    if (world.bossCount == waveCount) {
        world.bossTimer = 0;
        world.bossCount = 0;
        world.bossShotTimer = firstVolleyUnits;
        world.bossPhase = BattleshipAttack;
    }
}

// Phase 3: turns its bow to the player while drifting to the middle. The clamps set the heading and
// x exactly, and only then does it close in and fire.
void turnAndAttack(World& world) {
    const double t = world.frameTime;
    vector3df at = hull(world).getPosition();
    vector3df rotation = hull(world).getRotation();
    if (rotation.Y > facingPlayer) {
        rotation.Y = static_cast<float>(rotation.Y - t * turnSpeed);
        if (at.X < attackX) at.X = static_cast<float>(min(2, attackX, at.X + t * driftSpeed));
        if (rotation.Y < facingPlayer) rotation.Y = static_cast<float>(facingPlayer);
    } else if (rotation.Y == facingPlayer && at.X == attackX) {
        if (at.Z < closestZ) at.Z = static_cast<float>(min(2, closestZ, at.Z + t * closeInSpeed));
        fireWhenReady(world, at, attackVolleys, 4);
        coolDown(world);
        world.bossTimer += bossUnits(world);
        if (world.bossTimer >= fightPhaseUnits) {
            world.bossTimer = 0;
            world.bossPhase = BattleshipRetreat;
        }
    }
    hull(world).setPosition(at);
    hull(world).setRotation(rotation);
}

// Phase 4: backs off, still firing.
void retreat(World& world) {
    vector3df at = hull(world).getPosition();
    if (at.Z > farthestZ) at.Z = static_cast<float>(max(2, farthestZ, at.Z - world.frameTime * closeInSpeed));
    fireWhenReady(world, at, retreatVolleys, 3);
    coolDown(world);
    world.bossTimer += bossUnits(world);
    if (world.bossTimer >= fightPhaseUnits) {
        world.bossPhase = BattleshipTurnBack;
        world.bossCount = 0;
    }
    hull(world).setPosition(at);
}

// Phase 5: turns broadside again while drifting back to its station, then the next waves.
void turnBack(World& world) {
    const double t = world.frameTime;
    vector3df at = hull(world).getPosition();
    vector3df rotation = hull(world).getRotation();
    if (rotation.Y < broadside) rotation.Y = static_cast<float>(rotation.Y + t * turnSpeed);
    if (at.X > stationX) at.X = static_cast<float>(max(2, stationX, at.X - t * driftSpeed));
    if (rotation.Y >= broadside) {
        startWaves(world);
        rotation = vector3df(0, static_cast<float>(broadside), 0);
    }
    hull(world).setPosition(at);
    hull(world).setRotation(rotation);
}

// Phase 6: a blast somewhere along the sinking hull; the random numbers are drawn in this order.
vector3df battleshipWreckPosition(World& world) {
    const vector3df at = hull(world).getPosition();
    const double a = keelAngle(hull(world).getRotation().Y);
    if (random(10) > 5) {
        const double dz = lengthdir_y(2 + random(7), a) + 3;
        const double dx = lengthdir_x(2 + random(6), a);
        return vector3df(static_cast<float>(at.X + dx), at.Y, static_cast<float>(at.Z - dz));
    }
    const double dz = lengthdir_y(2 + random(5), a) + 3;
    const double dx = lengthdir_x(2 + random(5), a);
    return vector3df(static_cast<float>(at.X - dx), at.Y, static_cast<float>(at.Z + dz));
}

void phaseStep(World& world) {
    switch (world.bossPhase) {
    case BossWaiting: appear(world); break;
    case BossArriving: arrive(world); break;
    case BattleshipWaves: launchWaves(world); break;
    case BattleshipAttack: turnAndAttack(world); break;
    case BattleshipRetreat: retreat(world); break;
    case BattleshipTurnBack: turnBack(world); break;
    case BossDestroyed: destroyedStep(world, battleshipWreckPosition); break;
    default: break;
    }
}

// The hull's spheres where it lies this frame, turned with it.
void fillHitShape(World& world, HitSphere (&shape)[hitSphereCount]) {
    const vector3df at = hull(world).getPosition();
    const double a = keelAngle(hull(world).getRotation().Y);
    const vector3df bow(static_cast<float>(lengthdir_x(1, a)), 0, static_cast<float>(-lengthdir_y(1, a)));
    for (int i = 0; i < hitSphereCount; ++i) shape[i] = HitSphere{at + bow * hitSphereAlongKeel[i], hitSphereRadius};
}

} // namespace

void bossStage1Step(World& world) {
    phaseStep(world);
    HitSphere shape[hitSphereCount];
    fillHitShape(world, shape);
    bossHitTest(world, shape, hitSphereCount);
}

} // namespace vc
