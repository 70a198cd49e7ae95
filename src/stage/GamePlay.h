#pragma once
// The values one game plays with, apart from the engine and the scene that show them: the play
// state, the pools' slots, the level table, the bosses and the random generator. A new game is
// one assignment of newGamePlay, so no value of a game before can reach the next one, and a test
// can compare two games' values whole.
#include <irrlicht.h>

#include "math/MathLib.h"
#include "stage/GameRules.h"

#include <cstdint>

namespace vc {

enum BulletKind : std::uint8_t {
    PlayerShot = 0,
    PowerShot = 1,
    EnemyShot = 2,
    HeavyShot = 3,
};

enum PickupKind : std::uint8_t {
    Repair = 0,
    FullRepair = 1,
};

constexpr int bulletPoolSize = 70;
constexpr int pickupPoolSize = 5;
constexpr int explosionPoolSize = 15;
constexpr int shipPoolSize = 40;
constexpr int levelTableSize = 400;
constexpr int stageCount = 5;

struct Bullet {
    float x = 0, y = 0, z = 0;
    std::uint8_t free = 1;
    std::uint8_t kind = PlayerShot;
};

struct Pickup {
    float x = 0, y = 0, z = 0;
    std::uint8_t free = 1;
    std::uint8_t kind = Repair;
};

struct Explosion {
    float life = 0;
};

class AIShip {
public:
    AIShip() : spin(0, 0, 0), drift(0, 0, 0) {}

    float x = 0, y = 0, z = 0;
    float deathTimer = 0;
    float reload = 0;
    float vx = 0;
    std::uint8_t free = 1;
    std::uint8_t dying = 0;
    std::uint8_t hp = 0;
    std::int8_t kind = 0;
    std::int8_t dirX = 1;
    std::int8_t dirY = 1;
    irr::core::vector3df spin;
    irr::core::vector3df drift;
};

struct LevelEntry {
    float x = 0;
    float mark = 0;
    std::int8_t kind = 0;
};

struct GamePlay {
    // Play frames since the game began, the first one 1.
    std::uint32_t gameFrame = 0;

    // Stage play.
    double health = fullHealth;
    double healthShown = fullHealth;
    double score = 0;
    double playerReload = 0;
    std::int32_t powerCharge = 0;
    double powerTime = 0;
    double deathTimer = 0;
    irr::core::vector3df deathSpin{0, 0, 0};
    irr::core::vector3df playerPos{0, 0, 0};
    float orbitAngle = 0;
    double shake = 0;
    double shakeTilt = 0;
    bool shakeSwing = false;
    bool shakeSmall = false;
    std::uint8_t stage = 1;
    double progress = 5.0;
    LevelEntry levelTable[levelTableSize];
    std::int32_t levelCount = 0;
    bool stageClear = false;
    bool stageAdvance = false;
    double bannerFade = 0;
    bool bannerShown = false;
    bool paused = false;
    double pauseBlink = 0;
    bool pauseBlinkDown = false;
    double trafficTimer = 60;

    // Scratch of the Play frame: the ship's position and rotation read at the camera step,
    // this frame's movement, and the shot count of the volley being fired.
    irr::core::vector3df shipPos{0, 0, 0};
    irr::core::vector3df shipRot{0, 0, 0};
    irr::core::vector3df moveStep{0, 0, 0};
    int volleyN = 0;

    // Bosses.
    std::uint8_t bossPhase = 0;
    double bossHealth = fullBossHealth;
    double bossTimer = 0;
    double bossShotTimer = 0;
    double bossSwayVel = 0;
    std::int32_t bossCount = 0;
    double bossBarFade = 0;
    // The explosion slot the destroyer's bow glow holds and renews during a charge; -1 for none.
    std::int32_t bossGlowSlot = -1;

    // The pools: slots are taken by a scan from slot 0 (PoolResets.h).
    Bullet bullets[bulletPoolSize];
    Pickup pickups[pickupPoolSize];
    AIShip ships[shipPoolSize];
    Explosion explosions[explosionPoolSize];

    // Where the game's random numbers come from (the world draws from it while it lives).
    RandomGenerator randomGenerator;
};

// The values of a new game whose random numbers go on from `randomGenerator`.
GamePlay newGamePlay(RandomGenerator randomGenerator);

// Whether two games' values are the same, field by field.
bool sameGamePlay(const GamePlay& a, const GamePlay& b);

// Calls visit(valueOfA, valueOfB) for every value of a game, pools and level table slot by slot and
// field by field (vectors as one value): the one list of them, for comparing and fingerprinting.
template <typename GameA, typename GameB, typename Visit>
void visitGamePlay(GameA& a, GameB& b, Visit&& visit) {
    visit(a.gameFrame, b.gameFrame);
    visit(a.health, b.health);
    visit(a.healthShown, b.healthShown);
    visit(a.score, b.score);
    visit(a.playerReload, b.playerReload);
    visit(a.powerCharge, b.powerCharge);
    visit(a.powerTime, b.powerTime);
    visit(a.deathTimer, b.deathTimer);
    visit(a.deathSpin, b.deathSpin);
    visit(a.playerPos, b.playerPos);
    visit(a.orbitAngle, b.orbitAngle);
    visit(a.shake, b.shake);
    visit(a.shakeTilt, b.shakeTilt);
    visit(a.shakeSwing, b.shakeSwing);
    visit(a.shakeSmall, b.shakeSmall);
    visit(a.stage, b.stage);
    visit(a.progress, b.progress);
    for (int i = 0; i < levelTableSize; ++i) {
        visit(a.levelTable[i].x, b.levelTable[i].x);
        visit(a.levelTable[i].mark, b.levelTable[i].mark);
        visit(a.levelTable[i].kind, b.levelTable[i].kind);
    }
    visit(a.levelCount, b.levelCount);
    visit(a.stageClear, b.stageClear);
    visit(a.stageAdvance, b.stageAdvance);
    visit(a.bannerFade, b.bannerFade);
    visit(a.bannerShown, b.bannerShown);
    visit(a.paused, b.paused);
    visit(a.pauseBlink, b.pauseBlink);
    visit(a.pauseBlinkDown, b.pauseBlinkDown);
    visit(a.trafficTimer, b.trafficTimer);
    visit(a.shipPos, b.shipPos);
    visit(a.shipRot, b.shipRot);
    visit(a.moveStep, b.moveStep);
    visit(a.volleyN, b.volleyN);
    visit(a.bossPhase, b.bossPhase);
    visit(a.bossHealth, b.bossHealth);
    visit(a.bossTimer, b.bossTimer);
    visit(a.bossShotTimer, b.bossShotTimer);
    visit(a.bossSwayVel, b.bossSwayVel);
    visit(a.bossCount, b.bossCount);
    visit(a.bossBarFade, b.bossBarFade);
    visit(a.bossGlowSlot, b.bossGlowSlot);
    for (int i = 0; i < bulletPoolSize; ++i) {
        visit(a.bullets[i].x, b.bullets[i].x);
        visit(a.bullets[i].y, b.bullets[i].y);
        visit(a.bullets[i].z, b.bullets[i].z);
        visit(a.bullets[i].free, b.bullets[i].free);
        visit(a.bullets[i].kind, b.bullets[i].kind);
    }
    for (int i = 0; i < pickupPoolSize; ++i) {
        visit(a.pickups[i].x, b.pickups[i].x);
        visit(a.pickups[i].y, b.pickups[i].y);
        visit(a.pickups[i].z, b.pickups[i].z);
        visit(a.pickups[i].free, b.pickups[i].free);
        visit(a.pickups[i].kind, b.pickups[i].kind);
    }
    for (int i = 0; i < shipPoolSize; ++i) {
        auto& s = a.ships[i];
        auto& t = b.ships[i];
        visit(s.x, t.x);
        visit(s.y, t.y);
        visit(s.z, t.z);
        visit(s.deathTimer, t.deathTimer);
        visit(s.reload, t.reload);
        visit(s.vx, t.vx);
        visit(s.free, t.free);
        visit(s.dying, t.dying);
        visit(s.hp, t.hp);
        visit(s.kind, t.kind);
        visit(s.dirX, t.dirX);
        visit(s.dirY, t.dirY);
        visit(s.spin, t.spin);
        visit(s.drift, t.drift);
    }
    for (int i = 0; i < explosionPoolSize; ++i) visit(a.explosions[i].life, b.explosions[i].life);
    visit(a.randomGenerator.state, b.randomGenerator.state);
}

} // namespace vc
