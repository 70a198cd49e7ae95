#include "bosses/BossFramework.h"

#include "bosses/Sinking.h"
#include "math/MathLib.h"
#include "shell/SoundEffects.h"
#include "stage/Combat.h"
#include "stage/GameRules.h"
#include "stage/PoolResets.h"

namespace vc {

namespace {

using irr::core::vector3df;

constexpr int bossHitScore = 100;
constexpr int bossHitCharge = 2;
// Nine boss drops in ten are a Repair, against eight in ten for a fighter's.
constexpr double bossRepairAbove = 10;

constexpr double sinkSpeed = 0.00625; // units per ms
constexpr float sunkBelowY = -30.0f;

// The sway velocity is in units per 16 ms and each step is scaled to the frame's length: there is
// no vertical sync, and one unscaled step per frame flings a boss far off the field at high frame
// rates.
constexpr double swayAcceleration = 0.0003125; // velocity per ms
constexpr double swayTopSpeed = 0.05;
constexpr float swayTurnX = 3;

// The wreck blasts are larger than the fighters' (0.8) by more than twice; the destroyer sinks close
// to the camera, so its last blast is smaller in the world and as large on screen.
const BossParameters battleshipParameters{0.1, 1, 20, 2.0f, 5.0f, 1, {&World::battleship}};
const BossParameters destroyerParameters{0.12, 4, 20, 2.0f, 3.5f, 1, {&World::destroyer}};
const BossParameters stationParameters{0.1, 1, 15, 2.4f, 10.0f, 3, {&World::station, &World::stationC1, &World::stationC2}};

bool isPlayerShot(const Bullet& bullet) { return bullet.kind == PlayerShot || bullet.kind == PowerShot; }

bool inSphere(const Bullet& bullet, const HitSphere& sphere) {
    return point_distance3d(bullet.x, bullet.y, bullet.z, sphere.centre.X, sphere.centre.Y, sphere.centre.Z) <
           sphere.radius;
}

bool shootBossBullet(World& world, float x, float z, const ShotLook& look) {
    Bullet* bullet = firstFreeBullet(world);
    if (!bullet) return false;
    launchShot(world, *bullet, vector3df(x, fieldY, z), look);
    return true;
}

} // namespace

const BossParameters& bossParameters(std::uint8_t stage) {
    if (stage == 3) return destroyerParameters;
    if (stage == 5) return stationParameters;
    return battleshipParameters;
}

void bossHitTest(World& world, const HitSphere* shape, int sphereCount) {
    for (Bullet& bullet : world.bullets) {
        if (bullet.free != 0 || !isPlayerShot(bullet)) continue;
        for (int i = 0; i < sphereCount; ++i) {
            if (!inSphere(bullet, shape[i])) continue;
            bossHit(world, bullet);
            break;
        }
    }
}

void bossHit(World& world, Bullet& bullet) {
    const BossParameters& boss = bossParameters(world.stage);
    // The slot is given back first, so what the rest needs of the shot is read now.
    const bool power = bullet.kind == PowerShot;
    const vector3df at(bullet.x, bullet.y, bullet.z);
    releaseBullet(world, bullet);
    world.bossHealth = max(2, 0.0, world.bossHealth - boss.damage);
    world.score += bossHitScore;
    // Adds the charge; a full charge turns into power time at once.
    chargePower(world, bossHitCharge);
    if (power) world.bossHealth = max(2, 0.0, world.bossHealth - boss.damage);
    if (world.bossHealth <= 0) {
        world.bossTimer = 0;
        world.bossCount = 0;
        world.bossPhase = BossDestroyed;
        world.bossHealth = 0;
    }
    dropPickup(world, at.X, at.Z, boss.dropChance, bossRepairAbove);
    hitBurst(world, at, power ? world.fireGreenTexture : world.firePurpleTexture);
}

bool bossVolleyShot(World& world, float x, float z) {
    return shootBossBullet(world, x, z, shotLook(world, EnemyShot));
}

bool heavyShot(World& world, float x, float z) {
    return shootBossBullet(world, x, z, shotLook(world, HeavyShot));
}

int bossVolley(World& world, const float* xs, int count, float z) {
    int fired = 0;
    while (fired < count && bossVolleyShot(world, xs[fired], z)) ++fired;
    if (fired == count) playEffect(world, shotSoundFile);
    return fired;
}

void wreckBlast(World& world, const vector3df& position) {
    const float size = bossParameters(world.stage).blastSize;
    // The blasts go off inside the wreck (the station's all do): drawn over its hull, or unseen.
    fireBlast(world, position, EmitterSettings{vector3df(0, 0.006f, 0), 800, 900, 400, 500, 180, size}, true);
}

float bossSwayStep(World& world, float x) {
    const double acceleration = world.frameTime * swayAcceleration;
    if (world.bossCount == 0) {
        world.bossSwayVel = min(2, world.bossSwayVel + acceleration, swayTopSpeed);
    } else {
        world.bossSwayVel = max(2, world.bossSwayVel - acceleration, -swayTopSpeed);
    }
    const float step = static_cast<float>(world.bossSwayVel * bossUnits(world));
    const float moved = x + step;
    if (world.bossCount == 0 && moved > swayTurnX) {
        world.bossCount = 1;
    } else if (world.bossCount == 1 && moved < -swayTurnX) {
        world.bossCount = 0;
    }
    return step;
}

void destroyedStep(World& world, WreckPosition wreckPosition) {
    const BossParameters& boss = bossParameters(world.stage);
    const double t = world.frameTime;
    world.bossShotTimer += bossUnits(world);
    for (int i = 0; i < boss.nodeCount; ++i) {
        irr::scene::IAnimatedMeshSceneNode* node = world.*boss.nodes[i];
        vector3df position = node->getPosition();
        position.Y = static_cast<float>(position.Y - t * sinkSpeed);
        node->setPosition(position);
        vector3df rotation = node->getRotation();
        rotation.Y = static_cast<float>(rotation.Y + bossUnits(world));
        node->setRotation(rotation);
    }
    if ((world.*boss.nodes[0])->getPosition().Y < sunkBelowY) world.stageClear = true;
    vector3df blastAt;
    const bool blasted = world.bossShotTimer > boss.wreckInterval;
    if (blasted) {
        blastAt = wreckPosition(world);
        wreckBlast(world, blastAt);
        world.bossShotTimer = 0;
    }
    sinkingStep(world, boss, blasted ? &blastAt : nullptr);
}

} // namespace vc
