#pragma once
// A game in Play on a boss stage, past the boss mark, run by the real Play frame with the hull
// kept full, so a test follows one boss fight from its first frame.
#include "HeadlessGame.h"

#include "bosses/BossFramework.h"
#include "bosses/StageProgress.h"
#include "math/MathLib.h"
#include "stage/StageStart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

class BossFight : public ::testing::Test {
protected:
    void SetUp() override {
        vc::clearRandomQueueForTest();
        vc::seedRandom(11);
    }
    void TearDown() override { vc::clearRandomQueueForTest(); }

    // Play on the given stage with the screen already faded in and the clock just past the boss
    // mark: the next frame is the boss's first.
    void enterBossStage(int stage) {
        w.gameState = vc::GameState::Play;
        w.soundOn = true;
        vc::startPlay(w);
        w.stage = static_cast<std::uint8_t>(stage);
        w.fade = 0;
        w.bannerShown = true;
        w.progress = vc::bossMark - 0.001;
    }

    // One Play frame; the ship is never hurt, so a long fight is not cut short by a game over.
    void frame(int ms) {
        w.health = 100;
        game.playFrame(ms);
    }
    void runFor(double seconds, int ms) {
        for (double spent = 0; spent < seconds * 1000; spent += ms) frame(ms);
    }
    // Frames of ms until the condition holds; the game time it took in seconds, or -1 after limit.
    double secondsUntil(const std::function<bool()>& holds, int ms, double limitSeconds) {
        for (double spent = 0; spent <= limitSeconds * 1000; spent += ms) {
            if (holds()) return spent / 1000;
            frame(ms);
        }
        return -1;
    }

    int shotsOfKind(vc::BulletKind kind) const {
        return static_cast<int>(std::count_if(std::begin(w.bullets), std::end(w.bullets),
                                              [kind](const vc::Bullet& b) { return b.free == 0 && b.kind == kind; }));
    }
    int played(const std::string& file) {
        const auto effects = game.sound().effects();
        return static_cast<int>(std::count(effects.begin(), effects.end(), file));
    }

    vctest::HeadlessGame game;
    vc::World& w = game.world();
};
