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
    const vc::GamePlay& play = w;
    vc::visitGamePlay(play, play, [&h](const auto& value, const auto&) { h.add(value); });
    h.add(w.playerShip->getPosition());
    h.add(w.playerShip->getRotation());
    for (irr::scene::ISceneNode* boss : {w.battleship, w.destroyer, w.station}) {
        h.add(boss->getPosition());
        h.add(boss->getRotation());
        h.add(boss->isVisible());
    }
    return h.value();
}

} // namespace vctest
