// Enemy fighters and background traffic: spawning, movement, fire, ramming and explosion.
#include "stage/EnemyShips.h"

#include "math/MathLib.h"
#include "shell/Particles.h"
#include "shell/SoundEffects.h"
#include "stage/Combat.h"
#include "stage/GameRules.h"
#include "stage/PoolResets.h"
#include "stage/ShipKinds.h"
#include "stage/StageStart.h"

namespace vc {

namespace {

using irr::core::vector3df;

// Limits are doubles: a float field compares against the exact value (the float nearest -1.6 lies
// below it, so a bob that lands on it has not reached its top yet).
constexpr double fieldEdge = 2.4;
constexpr double pullBackFrom = 2.5;  // ships beyond this are drawn back to the edge
constexpr double bobTop = -1.5;
constexpr double bobBottom = -2.5;
// The turning points lie 0.1 inside the limits that clamp the bob, so a ship normally reverses
// before it reaches bobTop or bobBottom; only a long frame carries it to the clamp.
constexpr double bobTurnTop = -1.6;
constexpr double bobTurnBottom = -2.4;
constexpr float closeRangeZ = -20.0f;  // nearer than this: detailed mesh, kind 19 starts following
constexpr float reloadRangeZ = -30.0f; // the gun's clock runs only nearer than this
constexpr float passedZ = -1.0f;
constexpr float goneAheadZ = -40.0f;
constexpr double ramRadius = 0.5;
constexpr double ramDamage = 20;
constexpr double ramShake = 40;
constexpr double bankLimit = 45;
constexpr double blockedBannerFade = 50; // the stage-end image above this silences every gun

constexpr double trafficSpeed = 0.0125;
constexpr double sweepSpeed = 0.0025;
constexpr double pullBackSpeed = 0.00125;
constexpr double bobSpeed = 0.00125;
constexpr double levelSpeed = 0.000625;
// Chase speed is in units per 16 ms, but this gain is per ms: from rest the chaser reaches
// chaseTopSpeed after 0.04 / 0.00025 = 160 ms.
constexpr double chaseAccel = 0.00025;
constexpr double chaseTopSpeed = 0.04;
constexpr double chaseReach = 10;   // the chaser hunts while the player is less than this behind it
constexpr double aimSlack = 0.2;
constexpr double followSpeed = 0.001875;
constexpr double bankRate = 0.125;

constexpr std::int8_t oncomingTraffic = 40;
constexpr std::int8_t friendlyTraffic = 50;
// The test is strict, so traffic needs more than 40 frames a second.
constexpr double minTrafficFps = 40;
constexpr double lastTrafficProgress = -500;

const irr::core::aabbox3df exhaustBox(-0.2f, 0, -0.2f, 0.2f, 1, 0.2f);
// Flows toward -z, the reverse of the player's exhaust, because fighters fly toward +z.
const EmitterSettings exhaustFlame{vector3df(0, 0, -0.001f), 80, 100, 160, 320, 0, 0.2f};

bool isFighter(const AIShip& ship) { return ship.kind <= lastFighterKind; }
// The remainder picks the movement: 1 sweeps sideways, 2 bobs, 3 does both. Kind 13, for example,
// leaves 3, so it sweeps and bobs. Remainder 4 covers kinds 4, 9, 14 and 19, which steer after the
// player in moveFlying.
int pattern(const AIShip& ship) { return ship.kind % 5; }
bool sweeps(const AIShip& ship) { return isFighter(ship) && (pattern(ship) == 1 || pattern(ship) == 3); }
bool bobs(const AIShip& ship) { return isFighter(ship) && (pattern(ship) == 2 || pattern(ship) == 3); }
bool friendly(const AIShip& ship) { return ship.kind > oncomingTraffic; }

// Steps toward the target without passing it: from 1 toward 0 with a step of 1.5 the result is 0,
// not -0.5. Levelling ships therefore come to rest instead of swinging about the target.
float toward(double value, double target, double step) {
    if (value < target) return static_cast<float>(min(2, target, value + step));
    if (value > target) return static_cast<float>(max(2, target, value - step));
    return static_cast<float>(value);
}

// Switching a node's mesh also brings back the mesh's own materials, so the node's settings follow it.
void setShipMesh(World& world, AIShip& ship, irr::scene::IAnimatedMesh* mesh) {
    irr::scene::IAnimatedMeshSceneNode* node = nodeOf(world, ship);
    // A missing mesh leaves the node showing what it had. The early return also keeps updateShip,
    // which asks for the near mesh each frame, from resetting the materials again and again.
    if (!mesh || node->getMesh() == mesh) return;
    node->setMesh(mesh);
    node->setMaterialFlag(irr::video::EMF_LIGHTING, false);
    node->setMaterialFlag(irr::video::EMF_NORMALIZE_NORMALS, true);
}

void showShipNode(World& world, AIShip& ship, irr::scene::IAnimatedMesh* mesh, const vector3df& rotation) {
    setShipMesh(world, ship, mesh);
    irr::scene::IAnimatedMeshSceneNode* node = nodeOf(world, ship);
    // A slot is reused, so the node may still carry the bank or tumble of its last ship; scale,
    // rotation and position are all put back. The two flags are repeated because setShipMesh
    // returns before setting them when the mesh is unchanged.
    node->setScale(vector3df(shipScale, shipScale, shipScale));
    node->setMaterialFlag(irr::video::EMF_LIGHTING, false);
    node->setMaterialFlag(irr::video::EMF_NORMALIZE_NORMALS, true);
    node->setRotation(rotation);
    node->setPosition(vector3df(ship.x, ship.y, ship.z));
    node->setVisible(true);
}


void spawnTraffic(World& world, AIShip& ship) {
    // Truncation turns the roll into 0 or 1, giving kind 40 or 50 with nearly even odds. A limit
    // of 2 could let the upper bound through as kind 60.
    ship.kind = static_cast<std::int8_t>(oncomingTraffic + 10 * static_cast<int>(random(1.99)));
    const bool oncoming = ship.kind == oncomingTraffic;
    ship.reload = static_cast<float>(random(40) + 60);
    const int side = static_cast<int>(random(4));
    // x before y, each drawn in its own statement so the rolls come in that order.
    switch (side) {
    // Each side starts clear of the lanes where fighters fly: 5 to 20 units right or left, or at a
    // height of 2 to 7 above or -7 to -20 below.
    case 0: ship.x = static_cast<float>(random(15) + 5); ship.y = static_cast<float>(random(9) - 7); break;
    case 1: ship.x = static_cast<float>(-random(15) - 5); ship.y = static_cast<float>(random(9) - 7); break;
    case 2: ship.x = static_cast<float>(random(40) - 20); ship.y = static_cast<float>(random(5) + 2); break;
    case 3: ship.x = static_cast<float>(random(40) - 20); ship.y = static_cast<float>(-random(13) - 7); break;
    default: break; // random(4) hit its upper bound: the slot's old x and y stay
    }
    // Oncoming ships start far ahead and fly to the camera, friendly ones start level with it and
    // fly away. hasLeft uses the matching far end for each.
    ship.z = oncoming ? -40.0f : 0.0f;
    ship.dirX = 0;
    ship.dirY = 0;
    ship.free = 0;
    ship.hp = static_cast<std::uint8_t>(setHP(ship.kind));
    ship.dying = 0;
    showShipNode(world, ship, oncoming ? world.enemyMlowMesh : world.trafficMesh,
                 oncoming ? vector3df(0, 180, 0) : vector3df(0, 0, 0));
    // The exhaust keeps whatever emitter its slot last had.
    exhaustOf(world, ship)->setVisible(true);
}

// Kinds up to 9 and both sorts of traffic fire one shot, kinds 10 to 14 two, and the remaining
// kinds three.
int volleySize(const AIShip& ship) {
    if (ship.kind <= 9 || ship.kind == oncomingTraffic || ship.kind == friendlyTraffic) return 1;
    if (ship.kind <= 14) return 2;
    return 3;
}

// Worked out in full precision, rounded once into the shot's slot.
float shotX(const AIShip& ship, int n) {
    if (volleySize(ship) == 1) return ship.x;
    // For a ship at x = 1, kind 12 fires from 0.82 and 1.18, and kind 17 from 0.82, 1 and 1.18.
    // Both volleys are equally wide.
    const double spacing = ship.kind <= 14 ? 0.36 : 0.18;
    return static_cast<float>(ship.x - 0.18 + n * spacing);
}

void fireShipVolley(World& world, AIShip& ship) {
    const int shots = volleySize(ship);
    const bool ownSide = friendly(ship);
    // The kind also sets the side: as PlayerShot, a friendly ship's fire flies toward -z and hits
    // fighters in bulletStep.
    const ShotLook look = shotLook(world, ownSide ? PlayerShot : EnemyShot);
    // Fighters face the player and fire from their nose; friendly traffic fires ahead.
    const float shotZ = static_cast<float>(ownSide ? ship.z - 0.2 : ship.z - 0.2 + 0.4);
    world.volleyN = 0;
    for (Bullet& bullet : world.bullets) {
        if (bullet.free != 1) continue;
        launchShot(world, bullet, vector3df(shotX(ship, world.volleyN), ship.y, shotZ), look);
        // Between 80 and 140 ticks, about 1.3 to 2.2 seconds. It is set only when a slot was
        // found, so with a full pool the reload stays 0 and the ship tries again next frame. A
        // volley cut short gets its reload but no sound.
        ship.reload = static_cast<float>(random(60) + 80);
        world.volleyN += 1;
        if (world.volleyN == shots) {
            playEffect(world, shotSoundFile);
            break;
        }
    }
}

// Applies the moves in turn: forward flight, sweep, pull back to the field, bob or levelling, and
// last the steering of the kinds that hunt the player. Several can act on x in one frame. Speeds
// are per ms, so frame length scales them.
void moveFlying(World& world, AIShip& ship) {
    const double t = world.frameTime;
    if (isFighter(ship)) ship.z = static_cast<float>(ship.z + t * stageClockRate);
    else if (ship.kind == oncomingTraffic) ship.z = static_cast<float>(ship.z + t * trafficSpeed);
    else if (ship.kind == friendlyTraffic) ship.z = static_cast<float>(ship.z - t * trafficSpeed);

    if (sweeps(ship)) {
        if (ship.dirX == 1) ship.x = static_cast<float>(min(2, fieldEdge, ship.x + t * sweepSpeed));
        else if (ship.dirX == -1) ship.x = static_cast<float>(max(2, -fieldEdge, ship.x - t * sweepSpeed));
        // The clamp above puts the ship exactly on the edge, and 2.4 rounds slightly up as a
        // float, so a clamped ship passes this test and turns. From 2.39 a 16 ms step would reach
        // 2.43; it stops at 2.4 and heads back.
        if ((ship.x >= fieldEdge && ship.dirX == 1) || (ship.x <= -fieldEdge && ship.dirX == -1))
            ship.dirX = static_cast<std::int8_t>(-ship.dirX);
    }

    if (isFighter(ship)) {
        // Nothing happens between 2.4 and 2.5, so a ship that strays just over the edge is left
        // alone. Farther out it is drawn in by 0.02 units per 16 ms, stopping at the edge.
        if (ship.x < -pullBackFrom) ship.x = static_cast<float>(min(2, -fieldEdge, ship.x + t * pullBackSpeed));
        else if (ship.x > pullBackFrom) ship.x = static_cast<float>(max(2, fieldEdge, ship.x - t * pullBackSpeed));
    }

    if (bobs(ship)) {
        if (ship.dirY == 1) ship.y = static_cast<float>(min(2, bobTop, ship.y + t * bobSpeed));
        else if (ship.dirY == -1) ship.y = static_cast<float>(max(2, bobBottom, ship.y - t * bobSpeed));
        if ((ship.y >= bobTurnTop && ship.dirY == 1) || (ship.y <= bobTurnBottom && ship.dirY == -1))
            ship.dirY = static_cast<std::int8_t>(-ship.dirY);
    } else if (isFighter(ship) && ship.y != fieldY) {
        ship.y = toward(ship.y, fieldY, t * levelSpeed);
    }

    if (ship.kind == 4) {
        const float playerZ = world.playerShip->getPosition().Z;
        const float playerX = world.playerShip->getPosition().X;
        // The difference goes negative once the chaser is past the player, so it goes on hunting
        // then. Farther away than this, vx is kept but not applied.
        if (playerZ - ship.z < chaseReach) {
            // Inertia: it brakes by halving its speed and only reverses through zero.
            if (playerX > ship.x + aimSlack) {
                // Halving happens once per frame and the gain is added after it: at -0.04 with the
                // player to the right, a 16 ms frame gives -0.02 + 0.004 = -0.016.
                if (ship.vx < 0) ship.vx /= 2;
                ship.vx = static_cast<float>(min(2, chaseTopSpeed, ship.vx + t * chaseAccel));
            } else if (playerX < ship.x - aimSlack) {
                if (ship.vx > 0) ship.vx /= 2;
                ship.vx = static_cast<float>(max(2, -chaseTopSpeed, ship.vx - t * chaseAccel));
            } else {
                ship.vx /= 2;
            }
            // vx is in units per 16 ms, hence the division, unlike the per-ms speeds used
            // elsewhere here.
            ship.x = static_cast<float>(ship.x + ship.vx * t / 16);
        }
    } else if (ship.kind == 9 || ship.kind == 14 || (ship.kind == 19 && ship.z > closeRangeZ)) {
        // These kinds slide at a steady 0.03 units per 16 ms. The slack of 0.2 on either side
        // keeps them from jittering once lined up.
        const double offset = ship.x - world.playerPos.X;
        if (offset > aimSlack) ship.x = static_cast<float>(ship.x - t * followSpeed);
        else if (-offset > aimSlack) ship.x = static_cast<float>(ship.x + t * followSpeed);
    }
}

// Banks into sideways motion and pitches with vertical motion, levelling out when steady.
void bank(World& world, AIShip& ship, const vector3df& start) {
    // Compares the ship with where it stood before moveFlying, so any cause of movement tilts it,
    // including the pull back to the field.
    const double t = world.frameTime;
    irr::scene::IAnimatedMeshSceneNode* node = nodeOf(world, ship);
    vector3df r = node->getRotation();
    const double roll = t * bankRate;
    if (ship.x > start.X) {
        // Roll changes by 2 degrees per 16 ms, so full bank takes about 360 ms from level. Pitch
        // below changes at half that rate.
        if (r.Z > -bankLimit) r.Z = static_cast<float>(max(2, -bankLimit, r.Z - roll));
    } else if (ship.x < start.X) {
        if (r.Z < bankLimit) r.Z = static_cast<float>(min(2, bankLimit, r.Z + roll));
    } else {
        r.Z = toward(r.Z, 0, roll);
    }
    const double pitch = t / 16;
    if (ship.y > start.Y) {
        if (r.X < bankLimit) r.X = static_cast<float>(min(2, bankLimit, r.X + pitch));
    } else if (ship.y < start.Y) {
        if (r.X > -bankLimit) r.X = static_cast<float>(max(2, -bankLimit, r.X - pitch));
    } else {
        r.X = toward(r.X, 0, pitch);
    }
    node->setRotation(r);
}

void tumble(World& world, AIShip& ship) {
    const float ticks = static_cast<float>(world.frameTime) / 16;
    ship.deathTimer = static_cast<float>(max(2, 0, ship.deathTimer - ticks));
    // Reaching exactly 0 depends on the clamp above. Clearing the flag is what lets updateShip set
    // off the blast, in the same frame, as hp is 0 by then.
    if (ship.deathTimer == 0) ship.dying = 0;
    irr::scene::IAnimatedMeshSceneNode* node = nodeOf(world, ship);
    // Spin and drift are per tick of 16 ms: a spin of 10 turns the wreck 10 degrees in a 16 ms
    // frame and 20 in a 32 ms one.
    node->setRotation(node->getRotation() + ship.spin * ticks);
    ship.x += ship.drift.X * ticks;
    ship.y += ship.drift.Y * ticks;
    ship.z += ship.drift.Z * ticks;
}

void runGun(World& world, AIShip& ship) {
    // The gun fires at any distance once the reload is 0; only the countdown depends on range.
    // While the stage-end image blocks it the reload stays at 0, so it fires as soon as the block
    // lifts.
    if (ship.reload == 0 && (!world.stageAdvance || world.bannerFade <= blockedBannerFade))
        fireShipVolley(world, ship);
    if (ship.reload > 0 && ship.z > reloadRangeZ)
        ship.reload = static_cast<float>(max(2, 0, ship.reload - world.frameTime / 16.0));
}

bool hasLeft(const AIShip& ship) {
    // Friendly ships are left out of the first test because they start at z = 0, already past -1,
    // and would vanish at once.
    return (ship.z > passedZ && ship.kind <= oncomingTraffic) || (ship.z < goneAheadZ && ship.kind >= friendlyTraffic);
}

void ram(World& world, AIShip& ship, const vector3df& start) {
    if (!isFighter(ship)) return;
    const vector3df& p = world.playerPos;
    // Uses fieldY instead of the player's own height, and the ship's position from before this
    // frame's move.
    if (point_distance3d(start.X, start.Y, start.Z, p.X, fieldY, p.Z) >= ramRadius) return;
    // A wreck still spinning (hp 0) hits without damage but still shakes and ends power.
    if (ship.hp > 0) world.health = max(2, 0, world.health - ramDamage);
    world.powerTime = 0;
    // For a ship that is not yet spinning, this makes updateShip blow it up in the same frame,
    // with no dying spin.
    ship.hp = 0;
    world.shake = ramShake;
    world.shakeSmall = false;
}

// Runs one ship's frame: mesh, movement, nodes, leaving, ramming, destruction. Leaving is tested
// before ramming and returns, so a ship that has gone by neither hurts the player nor counts as
// destroyed.
void updateShip(World& world, AIShip& ship) {
    const vector3df start(ship.x, ship.y, ship.z);
    if (ship.z > closeRangeZ && isFighter(ship)) setShipMesh(world, ship, world.enemyLowMesh);

    if (ship.dying) {
        tumble(world, ship);
    } else {
        moveFlying(world, ship);
        bank(world, ship, start);
        runGun(world, ship);
    }

    const vector3df position(ship.x, ship.y, ship.z);
    nodeOf(world, ship)->setPosition(position);
    exhaustOf(world, ship)->setPosition(position);

    if (hasLeft(ship)) {
        releaseShip(world, ship);
        return;
    }
    ram(world, ship, start);
    // Two paths lead here: a ship that has just rammed, and a wreck whose death timer has run out.
    // A wreck still spinning waits.
    if (ship.hp == 0 && !ship.dying) {
        shipBlast(world, start);
        releaseShip(world, ship);
        world.statShipsDestroyed += 1;
    }
}

} // namespace

void trafficStep(World& world) { trafficStep(world, world.frameRate); }

void trafficStep(World& world, irr::s32 framesPerSecond) {
    // The timer rests at 0 while the frame rate or progress forbids traffic, so a ship appears as
    // soon as both allow it.
    if (world.trafficTimer == 0 && framesPerSecond > minTrafficFps && world.progress > lastTrafficProgress) {
        if (AIShip* ship = firstFreeShip(world)) spawnTraffic(world, *ship);
        // Restarted even when no slot was free, so a full pool is asked again only after 20 to 30
        // ticks, about 320 to 480 ms, not each frame.
        world.trafficTimer = random(10) + 20;
    }
    if (world.trafficTimer > 0) world.trafficTimer = max(2, 0, world.trafficTimer - world.frameTime / 16.0);
}

void shipStep(World& world) {
    for (AIShip& ship : world.ships)
        if (ship.free == 0) updateShip(world, ship);
}

namespace {

// What a fighter from the level table and one launched by the battleship share. The sideways speed
// and the dying spin are left to the caller.
bool setUpFighter(World& world, float x, float y, float z, std::int8_t kind, irr::scene::IAnimatedMesh* mesh,
                  bool keepSidewaysSpeed) {
    AIShip* ship = firstFreeShip(world);
    // With a full pool nothing has been changed and the caller learns of it from the false.
    if (!ship) return false;
    ship->x = x;
    ship->y = y;
    ship->z = z;
    ship->kind = kind;
    ship->free = 0;
    ship->hp = static_cast<std::uint8_t>(setHP(kind));
    ship->reload = static_cast<float>(setReloading(kind));
    // Sweeping ships thus start to the right and bobbing ones upward; other kinds ignore the two
    // directions.
    ship->dirX = 1;
    ship->dirY = 1;
    // Only kind 4 reads vx, in its chase, so for the others this makes no difference.
    if (!keepSidewaysSpeed) ship->vx = 0;
    ship->dying = 0;
    ship->drift = vector3df(0, 0, 0);
    showShipNode(world, *ship, mesh, vector3df(0, 180, 0));
    if (irr::scene::IParticleSystemSceneNode* exhaust = exhaustOf(world, *ship)) {
        setBoxEmitter(exhaust, exhaustBox, exhaustFlame);
        exhaust->setVisible(true);
    }
    return true;
}

} // namespace

// Starts with the mesh for distant ships; updateShip changes it for the near one once the fighter
// is past closeRangeZ.
bool spawnFighter(World& world, float x, float y, float z, std::int8_t kind) {
    return setUpFighter(world, x, y, z, kind, world.enemyMlowMesh, false);
}

// Starts with the near mesh at any distance, and leaves the slot's vx as it was.
bool spawnWaveFighter(World& world, float x, float y, float z, std::int8_t kind) {
    return setUpFighter(world, x, y, z, kind, world.enemyLowMesh, true);
}

} // namespace vc
