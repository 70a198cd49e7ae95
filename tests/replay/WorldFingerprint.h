/*
 * Reduces the state of a world to one 64-bit number, so that a recording and its replay can be
 * compared after each frame without keeping copies of the world. worldFingerprint passes the
 * values one by one to Fnv, which carries the running hash from each to the next. The order of the
 * calls is part of the result, so prints are comparable only when the same code made them.
 */
#pragma once
// A hash over every world value the game's logic keeps (not the engine handles, music or saved
// statistics), with the generator's state: two runs that agree on it frame by frame played alike.
#include "math/MathLib.h"
#include "stage/World.h"

#include <cstdint>
#include <cstring>

namespace vctest {

class Fnv {
public:
    // Hashes the raw bytes, so T must be trivially copyable and free of padding, whose bytes are
    // unspecified. That is why structs are added member by member. Floats are compared by their
    // bits: 0.0 and -0.0 give different hashes.
    template <typename T>
    void add(const T& value) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        // Exclusive-or first, then multiply, as in FNV-1a; the unsigned product wraps at 64 bits
        // by design.
        for (unsigned char b : bytes) hash = (hash ^ b) * 1099511628211ull;
    }
    void add(const irr::core::vector3df& v) {
        add(v.X);
        add(v.Y);
        add(v.Z);
    }
    std::uint64_t value() const { return hash; }

private:
    std::uint64_t hash = 14695981039346656037ull;
};

inline std::uint64_t worldFingerprint(const vc::World& w) {
    Fnv h;
    h.add(vc::randomState());
    h.add(w.gameState);
    h.add(w.fade);
    h.add(w.health);
    h.add(w.healthShown);
    h.add(w.score);
    h.add(w.playerReload);
    h.add(w.powerCharge);
    h.add(w.powerTime);
    h.add(w.deathTimer);
    h.add(w.deathSpin);
    h.add(w.playerPos);
    h.add(w.orbitAngle);
    h.add(w.shake);
    h.add(w.shakeTilt);
    h.add(w.shakeSwing);
    h.add(w.shakeSmall);
    h.add(w.stage);
    h.add(w.progress);
    h.add(w.levelCount);
    h.add(w.stageClear);
    h.add(w.stageAdvance);
    h.add(w.bannerFade);
    h.add(w.bannerShown);
    h.add(w.paused);
    h.add(w.pauseBlink);
    h.add(w.trafficTimer);
    h.add(w.shipPos);
    h.add(w.shipRot);
    h.add(w.moveStep);
    h.add(w.bossPhase);
    h.add(w.bossHealth);
    h.add(w.bossTimer);
    h.add(w.bossShotTimer);
    h.add(w.bossSwayVel);
    h.add(w.bossCount);
    h.add(w.bossBarFade);
    h.add(w.bossGlowSlot);
    // Free slots are hashed too, so an old value left in one is enough to make two worlds differ.
    for (const vc::Bullet& b : w.bullets) {
        h.add(b.x), h.add(b.y), h.add(b.z), h.add(b.free), h.add(b.kind);
    }
    for (const vc::Pickup& p : w.pickups) {
        h.add(p.x), h.add(p.y), h.add(p.z), h.add(p.free), h.add(p.kind);
    }
    for (const vc::Explosion& e : w.explosions) h.add(e.life);
    for (const vc::AIShip& s : w.ships) {
        h.add(s.x), h.add(s.y), h.add(s.z), h.add(s.deathTimer), h.add(s.reload), h.add(s.vx);
        h.add(s.free), h.add(s.dying), h.add(s.hp), h.add(s.kind), h.add(s.dirX), h.add(s.dirY);
        h.add(s.spin), h.add(s.drift);
    }
    h.add(w.playerShip->getPosition());
    h.add(w.playerShip->getRotation());
    // The nodes are read without a null check, so the scene must be built before a print is taken.
    for (irr::scene::ISceneNode* boss : {w.battleship, w.destroyer, w.station}) {
        h.add(boss->getPosition());
        h.add(boss->getRotation());
        h.add(boss->isVisible());
    }
    return h.value();
}

} // namespace vctest
