#pragma once
// A built world in Play, with the player's ship at (0, -2, -2) and 16 ms frames.
#include "HeadlessGame.h"

#include "math/MathLib.h"
#include "stage/Combat.h"
#include "stage/EnemyShips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

class CombatTest : public ::testing::Test {
protected:
    void SetUp() override {
        vc::clearRandomQueueForTest();
        vc::seedRandom(7);
        w.gameState = vc::GameState::Play;
        w.frameTime = 16;
        w.soundOn = true;
        placePlayer(irr::core::vector3df(0, -2, -2));
    }
    void TearDown() override { vc::clearRandomQueueForTest(); }

    // Where the player step would have put the ship this frame.
    void placePlayer(const irr::core::vector3df& at) {
        w.shipPos = at;
        w.playerPos = at;
        w.playerShip->setPosition(at);
    }

    // A shot in flight placed by hand, so a test decides exactly where it is.
    vc::Bullet& shotAt(const irr::core::vector3df& at, vc::BulletKind kind) {
        for (vc::Bullet& bullet : w.bullets) {
            if (bullet.free != 1) continue;
            vc::launchShot(w, bullet, at, vc::ShotLook{kind, nullptr, vc::shipScale, 0.2f, 500, 600});
            return bullet;
        }
        ADD_FAILURE() << "bullet pool full";
        return w.bullets[0];
    }

    // A fighter spawned into the lowest free slot, which is the one spawnFighter takes.
    vc::AIShip& fighterAt(float x, float z, std::int8_t kind) {
        vc::AIShip* slot = std::find_if(std::begin(w.ships), std::end(w.ships),
                                        [](const vc::AIShip& s) { return s.free == 1; });
        EXPECT_NE(slot, std::end(w.ships));
        EXPECT_TRUE(vc::spawnFighter(w, x, -2, z, kind));
        return *slot;
    }

    int shotsInFlight() const {
        return static_cast<int>(std::count_if(std::begin(w.bullets), std::end(w.bullets),
                                              [](const vc::Bullet& b) { return b.free == 0; }));
    }
    int burning() const {
        return static_cast<int>(std::count_if(std::begin(w.explosions), std::end(w.explosions),
                                              [](const vc::Explosion& e) { return e.life > 0; }));
    }
    int played(const std::string& file) {
        const auto effects = game.sound().effects();
        return static_cast<int>(std::count(effects.begin(), effects.end(), file));
    }

    vctest::HeadlessGame game;
    vc::World& w = game.world();
};
