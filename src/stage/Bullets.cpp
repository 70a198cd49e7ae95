// The player's volleys, the flight of every shot and what a shot does when it hits.
#include "math/MathLib.h"
#include "shell/MyEventReceiver.h"
#include "shell/Particles.h"
#include "shell/SoundEffects.h"
#include "shell/SoundEngine.h"
#include "stage/Combat.h"
#include "stage/GameRules.h"
#include "stage/PoolResets.h"

namespace vc {

namespace {

using irr::core::vector3df;

// Particle sizes and flame rates of each kind's streak.
constexpr float playerShotSize = 0.2f;
constexpr float enemyShotSize = 0.28f;
constexpr float heavyShotSize = 0.6f;
constexpr float heavyShotScale = 0.04f;
constexpr irr::u32 playerShotMinPerSecond = 500;
constexpr irr::u32 playerShotMaxPerSecond = 600;
constexpr irr::u32 enemyShotMinPerSecond = 600;
constexpr irr::u32 enemyShotMaxPerSecond = 700;
constexpr irr::u32 heavyShotMinPerSecond = 900;
constexpr irr::u32 heavyShotMaxPerSecond = 1000;
// Offsets are doubles: a shot's position is worked out in full precision and rounded once into its slot.
constexpr double volleyHalfSpread = 0.18;
// The first shot leaves volleyHalfSpread to the left and the next volleySpread further right, so
// the pair is centred only while this is twice the half spread.
constexpr double volleySpread = 0.36;
constexpr double muzzleAhead = 0.2;
constexpr double playerReloadTicks = 15;
constexpr int volleyShots = 2;

constexpr double shotSpeed = 0.025;       // units per ms, toward +z before the player's reversal
constexpr float playerShotGone = -100.0f; // player shots leave ahead of this z
constexpr float enemyShotGone = 2.0f;     // enemy shots leave behind the camera
// A player shot flies on to playerShotGone, but between -40 and -100 it is only for show.
constexpr float shotRange = -40.0f;       // nothing is hit farther ahead than this
// Distance is tested once per frame, not along the path. In a 16 ms frame a shot moves 0.025 * 16
// = 0.4 units, less than the 1 unit across this sphere; a higher shotSpeed or a smaller radius
// eats into that margin.
constexpr double hitRadius = 0.5;

constexpr int killScore = 1000;
constexpr int killCharge = 10;
constexpr double enemyShotDamage = 5;
constexpr double heavyShotDamage = 40;

// The trail: a long thin box ahead of the node (stretched by the node's scale), flowing back slowly.
const irr::core::aabbox3df trailBox(-0.2f, 0, -50, 0.2f, 1, 0);
const vector3df trailFlow(0, 0, 0.001f);
constexpr irr::u32 trailMinLifeMs = 160;
constexpr irr::u32 trailMaxLifeMs = 320;

bool isPlayerSide(std::uint8_t kind) { return kind == PlayerShot || kind == PowerShot; }

// Returns the first match in slot order, not the nearest ship. Background traffic has kinds above
// lastFighterKind, so shots pass through it.
AIShip* fighterInRange(World& world, const vector3df& p) {
    for (AIShip& ship : world.ships) {
        if (ship.free != 0 || ship.kind > lastFighterKind) continue;
        if (point_distance3d(p.X, p.Y, p.Z, ship.x, ship.y, ship.z) < hitRadius) return &ship;
    }
    return nullptr;
}

void hitFighter(World& world, Bullet& shot, AIShip& ship, const vector3df& p) {
    // Read before the slot is given back, so the damage and burst colour do not depend on what the
    // release leaves in it.
    const bool power = shot.kind == PowerShot;
    releaseBullet(world, shot);
    if (ship.hp > 0) {
        ship.hp -= 1;
        // A power shot takes two points, in two guarded steps because hp is unsigned: 3 becomes 1,
        // while 1 becomes 0 instead of wrapping round to 255.
        if (ship.hp > 0 && power) ship.hp -= 1;
    }
    // A shot still in flight when the player dies can destroy a fighter, but then earns no score
    // or charge.
    if (ship.hp == 0 && world.health > 0) {
        world.score += killScore;
        chargePower(world, killCharge);
    }
    hitBurst(world, p, power ? world.fireGreenTexture : world.firePurpleTexture);
    if (ship.hp == 0) {
        // The ship keeps its slot while it spins. shipStep counts the death timer down, then sets
        // off the blast and frees the slot.
        startDying(world, ship);
        dropPickup(world, ship.x, ship.z, fighterDropChance(world), fighterRepairAbove);
    }
}

void hitPlayer(World& world, Bullet& shot, const vector3df& p) {
    const bool enemyShot = shot.kind == EnemyShot;
    releaseBullet(world, shot);
    // The first argument of max and min is how many values follow. Health stops at 0: with 30
    // left, a heavy shot's 40 gives 0, not -10.
    world.health = max(2, 0, world.health - (enemyShot ? enemyShotDamage : heavyShotDamage));
    // Any shot that lands ends power time at once, however much was left.
    world.powerTime = 0;
    hitBurst(world, p, enemyShot ? world.fireOrangeTexture : world.fireRedTexture);
}

} // namespace

// Overwrites the slot without checking that it is free; that is up to the caller. The emitter is
// set anew at each launch because rate and particle size differ by kind and the slot may last have
// held another one.
void launchShot(World& world, Bullet& bullet, const vector3df& position, const ShotLook& look) {
    bullet.x = position.X;
    bullet.y = position.Y;
    bullet.z = position.Z;
    bullet.free = 0;
    bullet.kind = look.kind;
    irr::scene::IParticleSystemSceneNode* node = nodeOf(world, bullet);
    node->setScale(vector3df(look.scale, look.scale, look.scale));
    node->setMaterialTexture(0, look.texture);
    node->setPosition(position);
    setBoxEmitter(node, trailBox,
                  EmitterSettings{trailFlow, look.minPerSecond, look.maxPerSecond, trailMinLifeMs, trailMaxLifeMs, 0,
                              look.size});
}


ShotLook shotLook(const World& world, BulletKind kind) {
    switch (kind) {
    case PowerShot:
        return {kind, world.powerShotTexture, shipScale, playerShotSize, playerShotMinPerSecond, playerShotMaxPerSecond};
    case EnemyShot:
        return {kind, world.enemyShotTexture, shipScale, enemyShotSize, enemyShotMinPerSecond, enemyShotMaxPerSecond};
    case HeavyShot:
        return {kind, world.heavyShotTexture, heavyShotScale, heavyShotSize, heavyShotMinPerSecond,
                heavyShotMaxPerSecond};
    case PlayerShot: break;
    }
    // Reached for PlayerShot and for any value outside the enum. The values follow the field order
    // of ShotLook, so a field added there must be added to each of these lists.
    return {PlayerShot, world.playerShotTexture, shipScale, playerShotSize, playerShotMinPerSecond,
            playerShotMaxPerSecond};
}

void chargePower(World& world, int amount) {
    // The clamp makes the equality test below reliable, and anything over the top is lost: with
    // fullCharge at 100, a charge of 95 plus 10 becomes 100, starts power time and drops to 0, not
    // 5.
    world.powerCharge = static_cast<std::int32_t>(min(2, fullCharge, world.powerCharge + amount));
    if (world.powerCharge != fullCharge) return;
    world.powerTime = powerTimeFull;
    world.playerBurst->setMaterialTexture(0, world.fireGreenTexture);
    world.powerCharge = 0;
}

void fireVolley(World& world) {
    if (!world.receiver || !world.receiver->isKeyDown(KeyX)) return;
    if (world.playerReload != 0 || world.stageAdvance) return;
    const bool power = world.powerTime > 0;
    const ShotLook look = shotLook(world, power ? PowerShot : PlayerShot);
    // The counter lives in World and is shared with the enemy volleys, so each volley has to reset
    // it first.
    world.volleyN = 0;
    for (Bullet& bullet : world.bullets) {
        if (bullet.free != 1) continue;
        // With the ship at x = 1, the two shots start at 0.82 and 1.18. Ahead is toward -z, so the
        // muzzle offset is subtracted from z.
        const double x = world.shipPos.X - volleyHalfSpread + world.volleyN * volleySpread;
        const double z = world.shipPos.Z - muzzleAhead;
        launchShot(world, bullet, vector3df(static_cast<float>(x), fieldY, static_cast<float>(z)), look);
        // Set with each shot, so a volley cut short by a full pool still costs the reload. The
        // sound and the loss of one charge point come only with the complete pair, and with no
        // free slot nothing changes and the next frame tries again.
        world.playerReload = playerReloadTicks;
        world.volleyN += 1;
        world.statBulletsShot += 1;
        if (world.volleyN == volleyShots) {
            world.powerCharge = static_cast<std::int32_t>(max(2, 0, world.powerCharge - 1));
            playEffect(world, shotSoundFile);
            break;
        }
    }
}

void bulletStep(World& world) {
    const double t = world.frameTime;
    for (Bullet& shot : world.bullets) {
        if (shot.free != 0) continue;
        // Taken before the move. The node and the hit tests use this old position, while the range
        // checks below use the new z.
        const vector3df p(shot.x, shot.y, shot.z);
        const bool playerSide = isPlayerSide(shot.kind);
        shot.z = static_cast<float>(shot.z + t * shotSpeed);
        // The line above moves each shot toward +z, so the player's side takes back twice that:
        // over 16 ms, +0.4 and then -0.8 leaves -0.4.
        if (playerSide) shot.z = static_cast<float>(shot.z - t * 2 * shotSpeed);
        nodeOf(world, shot)->setPosition(p);

        if ((playerSide && shot.z < playerShotGone) || (!playerSide && shot.z > enemyShotGone)) {
            // The slot is free from here on, so the shot must skip the hit tests.
            releaseBullet(world, shot);
            continue;
        }
        if (shot.z <= shotRange) continue;

        if (playerSide) {
            // One shot hits at most one ship, and hitFighter has released the slot, so nothing may
            // use the shot afterwards.
            if (AIShip* ship = fighterInRange(world, p)) hitFighter(world, shot, *ship, p);
        } else if (point_distance3d(p.X, p.Y, p.Z, world.shipPos.X, world.shipPos.Y, world.shipPos.Z) < hitRadius) {
            hitPlayer(world, shot, p);
        }
    }
}

void startDying(World& /*world*/, AIShip& ship) {
    ship.dying = 1;
    // Counted in ticks of 16 ms by tumble, so 40 to 60 ticks make a spin of about 0.64 to 0.96
    // seconds.
    ship.deathTimer = static_cast<float>(random(20) + 40);
    // One draw per statement: the three rolls must come in x, y, z order.
    const float spinX = static_cast<float>(random(10));
    const float spinY = static_cast<float>(random(10));
    const float spinZ = static_cast<float>(random(10));
    ship.spin = vector3df(spinX, spinY, spinZ);
    // Wrecks tumble away from the way they flew: fighters and oncoming traffic toward the camera.
    if (ship.kind > 40 && ship.kind < 50) return;
    // Drift is in units per tick. The sideways and vertical parts lie between -0.08 and 0.08, and
    // the part along z between 0.05 and 0.09, so a fighter's wreck comes at least 2 units nearer
    // in its shortest spin of 40 ticks.
    const float dx = static_cast<float>(random(0.16) - 0.08);
    const float dy = static_cast<float>(random(0.16) - 0.08);
    const float dz = static_cast<float>(random(0.04) + 0.05);
    ship.drift = vector3df(dx, dy, ship.kind <= 40 ? dz : -dz);
}

} // namespace vc
