// The real main-loop frame timed while the wall clock is stepped under it: every read of the wall
// clock finds it stepped again, so any frame timed by it would see the step. Runs with the shim
// preloaded (CTest sets LD_PRELOAD).
#include "HeadlessGame.h"

#include "shell/MainLoop.h"
#include "stage/LevelFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <dlfcn.h>

namespace {

using Clock = std::chrono::steady_clock;
using StepPerRead = void (*)(long long);

constexpr long long clockBack = -600LL * 1000;     // the clock set back ten minutes, again and again
constexpr long long clockForward = 3600LL * 1000;  // and forward an hour
// The fastest the score clock runs (points per ms, during a power spell).
constexpr double fastestScoreRate = 0.125;

class WallClockStep : public ::testing::Test {
protected:
    void SetUp() override {
        step = reinterpret_cast<StepPerRead>(dlsym(RTLD_DEFAULT, "velmorWallClockStepPerRead"));
        ASSERT_NE(step, nullptr) << "needs the wall-clock shim preloaded (LD_PRELOAD)";
    }
    void TearDown() override {
        if (step) step(0);
    }
    // One frame as the main loop runs it, timed by the game itself.
    void frame() {
        w.device->run();
        vc::runFrame(w);
        if (w.frameTime < 0 && backwardFrames++ == 0) ADD_FAILURE() << "a frame took " << w.frameTime << " ms";
    }
    static double msSince(Clock::time_point start) {
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }

    StepPerRead step = nullptr;
    int backwardFrames = 0;
    vctest::HeadlessGame game{vctest::GameStart{}};
    vc::World& w = game.world();
};

// The menu's fade-out is 2 s of frames; a clock set back must not hold it up.
TEST_F(WallClockStep, MenuFadesOutIntoPlay) {
    game.frames(128, 16);  // faded in, keys answered
    ASSERT_EQ(w.gameState, vc::GameState::Menu);
    game.keyDown(vc::KeyX);
    step(clockBack);
    frame();
    game.keyUp(vc::KeyX);
    ASSERT_TRUE(w.menuLeaving);
    // Far beyond the fade's 2 s, so a loaded machine cannot miss it; a clock-timed fade never ends.
    const auto start = Clock::now();
    while (w.gameState == vc::GameState::Menu && msSince(start) < 20000) frame();
    EXPECT_EQ(w.gameState, vc::GameState::Play);
}

// Play time and the score clock count only the time that really passed, however far the wall
// clock runs ahead.
TEST_F(WallClockStep, PlayTimeAndScoreFollowTheFramesNotTheClock) {
    vc::loadLevel(w, 1);
    w.gameState = vc::GameState::Play;
    w.fade = 127;
    step(clockForward);
    const auto start = Clock::now();
    int frames = 0;
    while (msSince(start) < 1000 || frames < 10) {
        frame();
        ++frames;
    }
    const double elapsed = msSince(start);
    step(0);
    EXPECT_EQ(w.gameState, vc::GameState::Play);
    EXPECT_LE(w.playTime, elapsed);
    EXPECT_LE(w.score, elapsed * fastestScoreRate);
    EXPECT_GT(w.playTime, 0);
}

// The frame-rate reading, which background traffic needs above 40 and the caption shows, counts
// frames on the monotonic clock: with the wall clock stepped by an hour or back ten minutes at
// every read, it still reads the frames really drawn (here unpaced, thousands a second), never 1.
// The caption shows this same reading.
TEST_F(WallClockStep, FrameRateReadingFollowsTheMonotonicClock) {
    for (const long long stepMs : {clockForward, clockBack}) {
        SCOPED_TRACE(stepMs);
        w.playerOptions.frameCap = vc::frameCapUnlimited;
        step(stepMs);
        // Two counting windows of 1.5 s, so the reading is a whole window's, after the steps began.
        const auto start = Clock::now();
        while (msSince(start) < 3200) frame();
        step(0);
        EXPECT_GT(w.frameRate, 40);
    }
}

} // namespace
