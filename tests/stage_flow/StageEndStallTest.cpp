// One long frame (a machine hitch, a laptop waking, the game stopped and resumed) at any moment of
// a stage's way out must not leave the stage flow in a state it cannot leave: the stage is still
// left, and the stage after it still ends as every stage does.
#include "StageFlowFixture.h"

#include "bosses/BossFramework.h"
#include "bosses/StageProgress.h"
#include "stage/StageStart.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using stageflow::alphaOf;

constexpr int frameMs = 16;
// A stage at a steady clock is left about 94 s after it starts; twice that is a stage stuck.
constexpr int stageBoundMs = 200 * 1000;

struct Moment {
    const char* name;
    // True in the frame after which the long frame comes.
    std::function<bool(const vc::World&)> reached;
};

const Moment moments[] = {
    {"the exit mark is about to be passed", [](const vc::World& w) { return w.progress < vc::exitMark + 0.1; }},
    {"the way out has just begun", [](const vc::World& w) { return w.stageAdvance; }},
    {"the stage-end image fades in",
     [](const vc::World& w) { return w.stageAdvance && w.bannerFade > 60 && !w.bannerShown; }},
    {"the stage-end image is at full strength", [](const vc::World& w) { return w.bannerShown && w.bannerFade == 127; }},
    {"the stage-end image fades out",
     [](const vc::World& w) { return w.stageAdvance && w.bannerShown && w.bannerFade > 0 && w.bannerFade < 60; }},
    {"the screen fades to black",
     [](const vc::World& w) { return w.stageAdvance && w.bannerFade == 0 && w.fade > 20 && w.fade < 100; }},
    {"the screen is black", [](const vc::World& w) { return w.stageAdvance && w.fade == 127; }},
};

const int longFrames[] = {2032, 2100, 5000, 10 * 60 * 1000};

class StageEndStall : public ::testing::Test {
protected:
    StageEndStall() {
        stageflow::useOwnLevels(game);
        stageflow::enterPlay(game);
        frame(frameMs);
    }

    void frame(int ms) {
        w.health = 100;
        game.playFrame(ms);
        if (w.gameState != vc::GameState::Play) return;
        // The boss is not what is tested: on a boss stage it sinks as soon as it comes.
        if (w.progress < vc::bossMark && w.bossPhase != vc::BossDestroyed && (w.stage % 2) == 1)
            w.bossHealth = 0, w.bossPhase = vc::BossDestroyed;
    }

    // The stage as it stands a little before its exit mark, cleared.
    void nearTheEndOf(int stage) {
        w.stage = static_cast<std::uint8_t>(stage);
        vc::loadLevel(w, stage);
        w.fade = 0;
        w.bannerFade = 0;
        w.bannerShown = true;
        w.progress = vc::exitMark + 1;
        w.stageClear = true;
    }

    // Frames of normal length until the stage changes or the game leaves Play; false after the bound.
    bool playsOnOutOf(int stage) {
        for (int spent = 0; spent < stageBoundMs; spent += frameMs) {
            if (w.gameState != vc::GameState::Play || w.stage != stage) return true;
            frame(frameMs);
        }
        return false;
    }

    // Plays the stage from near its end to the moment, gives it the long frame, then plays on.
    void stallAt(int stage, const Moment& moment, int longMs) {
        vc::resetForNewGame(w);
        w.gameState = vc::GameState::Play;
        nearTheEndOf(stage);
        for (int waited = 0; waited < 1000 && !moment.reached(w); ++waited) frame(frameMs);
        ASSERT_TRUE(moment.reached(w));
        frame(longMs);
        ASSERT_TRUE(playsOnOutOf(stage)) << "the stage is never left";
        if (stage == vc::stageCount) {
            EXPECT_NE(w.gameState, vc::GameState::Play) << "the last stage left is the game finished";
            return;
        }
        ASSERT_EQ(w.stage, stage + 1);
        // The stage-end image went with the stage it ended.
        EXPECT_EQ(alphaOf(w.stageEndImage), 0u);
        EXPECT_TRUE(playsOnOutOf(stage + 1)) << "the next stage never ends";
    }

    vctest::HeadlessGame game;
    vc::World& w = game.world();
};

TEST_F(StageEndStall, ALongFrameAtAnyMomentOfTheWayOutLeavesNoStageWithoutAnEnd) {
    for (int stage = 1; stage <= vc::stageCount; ++stage) {
        for (const Moment& moment : moments) {
            for (int longMs : longFrames) {
                SCOPED_TRACE("stage " + std::to_string(stage) + ", " + moment.name + ", a frame of " +
                             std::to_string(longMs) + " ms");
                stallAt(stage, moment, longMs);
            }
        }
    }
}


// A stage passed in two long frames: the first takes the clock past the exit mark, the second
// raises the stage's banner to full as the way out begins.
TEST_F(StageEndStall, AStagePassedInTwoLongFramesIsStillLeft) {
    const int longFrames2[][2] = {{100 * 1000, 2032}, {100 * 1000, 3000}, {600 * 1000, 600 * 1000}};
    for (int stage = 1; stage < vc::stageCount; ++stage) {
        for (const auto& lengths : longFrames2) {
            SCOPED_TRACE("stage " + std::to_string(stage) + ", frames of " + std::to_string(lengths[0]) + " and " +
                         std::to_string(lengths[1]) + " ms");
            vc::resetForNewGame(w);
            w.gameState = vc::GameState::Play;
            nearTheEndOf(stage);
            w.stage = static_cast<std::uint8_t>(stage);
            w.progress = vc::stageClockStart;
            w.stageClear = false;
            w.bannerShown = false;
            w.fade = vc::fadeFull;
            frame(lengths[0]);
            frame(lengths[1]);
            ASSERT_TRUE(playsOnOutOf(stage)) << "the stage is never left";
            EXPECT_EQ(w.stage, stage + 1);
            EXPECT_EQ(alphaOf(w.stageImage[stage - 1]), 0u) << "the banner of the stage left stays up";
        }
    }
}

} // namespace
