// The destroyer, boss of stage 3. It rises from below into the field, then takes turns: a sway
// from side to side firing rows of six, and a charge that re-centres, glows at the bow and runs a
// fixed course firing heavy fireballs. Shot down, it sinks spinning and exploding.
#include "bosses/Destroyer.h"

#include "bosses/BossFramework.h"
#include "math/MathLib.h"
#include "shell/SoundEffects.h"
#include "stage/Combat.h"
#include "stage/GameRules.h"
#include "stage/PoolResets.h"

namespace vc {

namespace {

using irr::core::vector3df;

enum DestroyerPhase : std::uint8_t {
    DestroyerSway = 2,
    DestroyerCharge = 3,
};

// Rise: from y -35 to the field in 8.8 s.
constexpr double riseSpeed = 0.00375; // units per ms

// Sway (the movement itself is the framework's bossSwayStep).
constexpr double swayStillUnits = 100; // a sway phase holds its place this long first
constexpr double swayPhaseUnits = 1000;

// Rows of six, a little ahead of the hull, three on each side of the centre.
constexpr int rowSize = 6;
const float rowOffsets[rowSize] = {-1.9f, -1.72f, -1.54f, 1.9f, 1.72f, 1.54f};
constexpr float rowAheadZ = 6;
constexpr double rowCooldown = 20;
constexpr double firstRowAfterArrival = 20;
constexpr double firstRowAfterCharge = 40;

// Charge: re-centre, then from chargeCourseFrom on the bow glows and the course runs.
constexpr double recentreSpeed = 0.005; // units per ms
constexpr double recentreUnits = 300;
constexpr double chargeCourseFrom = 100;
constexpr double courseSpeed = 0.003125; // units per ms
constexpr double chargePhaseUnits = 1250;
constexpr double fireballFrom = 300;
constexpr double fireballCooldown = 20;
constexpr float fireballAheadZ = 1.5f;

// The bow glow: a short-lived red stream just ahead of the hull.
constexpr float glowAheadZ = 2;
constexpr float glowLife = 20;
const EmitterSettings glowEmitter{vector3df(0, 0.01f, 0), 300, 300, 100, 100, 180, 0.5f};

// The charge's course: the first window (edges included) holding bossTimer moves the ship toward
// its target, some only from one side. Between the windows it holds its place.
enum class Approach {
    FromEither,
    FromAbove, // only while x > target
    FromBelow, // only while x < target
};
struct CourseWindow {
    double from;
    double to;
    float target;
    Approach approach;
};
const CourseWindow chargeCourse[] = {
    {300, 400, -2.5f, Approach::FromAbove},
    {400, 600, 2.5f, Approach::FromBelow},
    {600, 700, 0, Approach::FromAbove},
    {800, 900, 2.5f, Approach::FromEither},
    {900, 1100, -2.5f, Approach::FromEither},
    {1100, 1200, 0, Approach::FromBelow},
};

// Hit shape, offsets from the hull's position; it does not turn with the hull. The hull sits
// in the field, so the two small bow spheres lie below the shots' plane.
constexpr int hitSphereCount = 3;
const HitSphere hitShape[hitSphereCount] = {
    {vector3df(0, -1, -1.5f), 3},
    {vector3df(1.5f, -1, 4.5f), 1},
    {vector3df(-1.5f, -1, 4.5f), 1},
};

vector3df hullPosition(const World& world) { return world.destroyer->getPosition(); }
void placeHull(World& world, const vector3df& at) { world.destroyer->setPosition(at); }

float stepToward(float x, float target, double step) {
    if (x < target) return static_cast<float>(min(2, target, x + step));
    if (x > target) return static_cast<float>(max(2, target, x - step));
    return x;
}

void coolDown(World& world) { world.bossShotTimer = max(2, 0.0, world.bossShotTimer - bossUnits(world)); }

void startSway(World& world, double firstRow) {
    world.bossPhase = DestroyerSway;
    world.bossTimer = 0;
    world.bossCount = 0;
    world.bossShotTimer = firstRow;
}

void startCharge(World& world) {
    world.bossPhase = DestroyerCharge;
    world.bossTimer = 0;
    world.bossCount = 0;
    world.bossGlowSlot = -1;
}

void fireRow(World& world, const vector3df& at) {
    float xs[rowSize];
    for (int n = 0; n < rowSize; ++n) xs[n] = at.X + rowOffsets[n];
    bossVolley(world, xs, rowSize, at.Z + rowAheadZ);
    world.bossShotTimer = rowCooldown;
}

void followCourse(World& world, vector3df& at) {
    const double step = world.frameTime * courseSpeed;
    for (const CourseWindow& window : chargeCourse) {
        if (world.bossTimer < window.from || world.bossTimer > window.to) continue;
        const bool moves = window.approach == Approach::FromEither ||
                           (window.approach == Approach::FromAbove && at.X > window.target) ||
                           (window.approach == Approach::FromBelow && at.X < window.target);
        if (moves) at.X = stepToward(at.X, window.target, step);
        return;
    }
}

// The glow holds one explosion slot for the whole charge and keeps renewing it, so hit bursts
// and blasts still find free slots however fast the frames come.
void bowGlow(World& world, const vector3df& at) {
    const vector3df bow(at.X, at.Y, at.Z + glowAheadZ);
    if (world.bossGlowSlot >= 0 && world.explosions[world.bossGlowSlot].life > 0) {
        Explosion& glow = world.explosions[world.bossGlowSlot];
        glow.life = glowLife;
        if (nodeOf(world, glow)) nodeOf(world, glow)->setPosition(bow);
        return;
    }
    Explosion* glow = firstFreeExplosion(world);
    if (!glow) {
        world.bossGlowSlot = -1;
        return;
    }
    world.bossGlowSlot = static_cast<std::int32_t>(glow - world.explosions);
    igniteExplosion(world, *glow, bow, world.fireRedTexture, glowEmitter, glowLife);
}

void fireball(World& world, const vector3df& at) {
    if (heavyShot(world, at.X, at.Z + fireballAheadZ)) playEffect(world, shotSoundFile);
    world.bossShotTimer = fireballCooldown;
}

void waitingStep(World& world) {
    world.destroyer->setVisible(true);
    world.bossPhase = BossArriving;
}

void arrivingStep(World& world) {
    vector3df at = hullPosition(world);
    if (at.Y < fieldY) at.Y = static_cast<float>(at.Y + world.frameTime * riseSpeed);
    if (at.Y >= fieldY) {
        at = vector3df(0, fieldY, at.Z);
        startSway(world, firstRowAfterArrival);
        world.bossSwayVel = 0;
    }
    placeHull(world, at);
}

// A phase change ends the phase's frame: the new phase's cooldown starts untouched.
void swayStep(World& world) {
    vector3df at = hullPosition(world);
    world.bossTimer += bossUnits(world);
    if (world.bossTimer >= swayStillUnits) {
        at.X += bossSwayStep(world, at.X);
        placeHull(world, at);
        if (world.bossTimer > swayPhaseUnits) {
            startCharge(world);
            return;
        }
    }
    coolDown(world);
    if (world.bossShotTimer == 0) fireRow(world, at);
}

void chargeStep(World& world) {
    vector3df at = hullPosition(world);
    world.bossTimer += bossUnits(world);
    if (world.bossTimer < recentreUnits) at.X = stepToward(at.X, 0, world.frameTime * recentreSpeed);
    if (world.bossTimer >= chargeCourseFrom) followCourse(world, at);
    placeHull(world, at);
    if (world.bossTimer >= chargeCourseFrom) {
        bowGlow(world, at);
        if (world.bossTimer > chargePhaseUnits) {
            startSway(world, firstRowAfterCharge);
            return;
        }
    }
    // Until the fireballs start the cooldown runs out and waits at 0.
    coolDown(world);
    if (world.bossShotTimer == 0 && world.bossTimer > fireballFrom) fireball(world, at);
}

// Blasts scatter over the wreck: z is drawn before x.
vector3df wreckPosition(World& world) {
    const vector3df at = hullPosition(world);
    const double dz = random(4) - 1.5;
    const double dx = random(4) - 2;
    return vector3df(static_cast<float>(at.X + dx), at.Y + 1, static_cast<float>(at.Z + dz));
}

void phaseStep(World& world) {
    switch (world.bossPhase) {
    case BossWaiting: waitingStep(world); break;
    case BossArriving: arrivingStep(world); break;
    case DestroyerSway: swayStep(world); break;
    case DestroyerCharge: chargeStep(world); break;
    case BossDestroyed: destroyedStep(world, wreckPosition); break;
    default: break;
    }
}

void hitTest(World& world) {
    const vector3df at = hullPosition(world);
    HitSphere shape[hitSphereCount];
    for (int i = 0; i < hitSphereCount; ++i) shape[i] = HitSphere{at + hitShape[i].centre, hitShape[i].radius};
    bossHitTest(world, shape, hitSphereCount);
}

} // namespace

void bossStage3Step(World& world) {
    phaseStep(world);
    hitTest(world);
}

} // namespace vc
