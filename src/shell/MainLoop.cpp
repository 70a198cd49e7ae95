#include "shell/MainLoop.h"

#include "persist/GameOverScreen.h"
#include "persist/ReplayRecorder.h"
#include "screens/HighscoreScreen.h"
#include "screens/Hud.h"
#include "screens/KeyHints.h"
#include "screens/VictorySequence.h"
#include "shell/DisplayMode.h"
#include "shell/FrameHold.h"
#include "shell/FrameCap.h"
#include "shell/FrameRateCounter.h"
#include "shell/Gamepads.h"
#include "shell/GuiImages.h"
#include "shell/LaterAssets.h"
#include "shell/MenuScreen.h"
#include "shell/MyEventReceiver.h"
#include "shell/OptionsScreen.h"
#include "shell/QuitSignals.h"
#include "stage/PlayFrame.h"
#include "stage/StageStart.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace vc {

namespace {

const irr::core::recti wholeScreen(0, 0, 640, 480);

// Frames are timed by the monotonic clock: the engine's real-time clock is the wall clock, which
// jumps whenever the system time is set, and a jump would become one frame's time step.
// Its low 32 bits are enough: a frame's time is their difference, which wraps with them.
std::uint32_t nowMs() { return static_cast<std::uint32_t>(monotonicMs()); }

void setCaption(World& world) {
    wchar_t caption[64];
    swprintf(caption, sizeof caption / sizeof caption[0], L"Velmor Corvane - FPS:%d", static_cast<int>(world.frameRate));
    world.device->setWindowCaption(caption);
}

} // namespace

void runGameStateLogic(World& world) {
    switch (world.gameState) {
    case GameState::Menu: menuStep(world); break;
    case GameState::Play: playStep(world); break;
    case GameState::Settings: settingsStep(world); break;
    case GameState::Highscores: highscoresStep(world); break;
    case GameState::GameOver: gameOverStep(world); break;
    case GameState::Victory: victoryStep(world); break;
    case GameState::Options: optionsStep(world); break;
    }
}

void drawFrame(World& world) {
    showOnlyVisibleImages(world);
    drawFrameLayers(world);
}

void drawFrameLayers(World& world) {
    irr::video::IVideoDriver* driver = world.driver;
    driver->beginScene(true, true, irr::video::SColor(0, 0, 0, 0));
    drawScene(world);
    alignLayout2D(world);
    if (world.gameState == GameState::Play) drawHud(world);
    if (world.paused) driver->draw2DRectangle(irr::video::SColor(255, 0, 0, 0), wholeScreen);
    world.guienv->drawAll();
    drawLogoBeforeItShows(world);
    // The paused banner's hint blinks with the banner.
    if (world.gameState == GameState::Play && world.paused && world.pausedImage)
        drawKeyHints(world, HintScreen::Paused, world.pausedImage->getColor().getAlpha());
    if (world.gameState == GameState::Settings) drawKeyHints(world, HintScreen::Settings);
    if (world.gameState == GameState::Highscores) drawHighscores(world);
    if (world.gameState == GameState::GameOver) drawGameOver(world);
    if (world.gameState == GameState::Victory) drawVictory(world);
    if (world.gameState == GameState::Options) drawOptions(world);
    if (world.gameState == GameState::Play && world.fade > 0 && !world.paused) {
        driver->draw2DRectangle(irr::video::SColor(static_cast<irr::u32>(fadeAlpha(world.fade)), 0, 0, 0), wholeScreen);
    }
    driver->endScene();
}

void runFrameSteps(World& world) {
    // The gamepads' presses join the keyboard's before anything reads the keys.
    if (world.gamepads) world.gamepads->poll(world);
    world.frameRate = world.frameRateCounter.reading();
    runFrameStepsOnInputs(world);
    world.frameRateCounter.countFrame(monotonicMs());
}

void takeOverEngineClock(World& world) {
    irr::ITimer* timer = world.device->getTimer();
    if (!timer->isStopped()) timer->stop();
    timer->setTime(world.engineClock);
}

void runFrameStepsOnInputs(World& world) {
    // What the last frames left to load comes first: so the frame that first shows the lit menu
    // is on screen before any of it.
    loadLaterAsset(world);
    if (world.gameState == GameState::Play) ++world.gameFrame;
    countPlayTime(world);
    if (world.replayRecorder) world.replayRecorder->beforeLogic(world);
    runGameStateLogic(world);
    if (world.replayRecorder) world.replayRecorder->afterLogic(world);
    if (world.quitRequested) return;
    world.engineClock += static_cast<std::uint32_t>(world.frameTime);
    // Headless, the clock stands still: nothing is shown, and flames animated for nobody would
    // cost more than the rest of the frame.
    if (world.driver->getDriverType() != irr::video::EDT_NULL) world.device->getTimer()->setTime(world.engineClock);
    drawFrame(world);
    holdAskedFrame(world);
    setCaption(world);
    world.receiver->clear();
}

void countPlayTime(World& world) {
    // Held at its largest rather than wrapping, however long the frames.
    constexpr std::int64_t longest = std::numeric_limits<std::int32_t>::max();
    if (world.gameState == GameState::Play)
        world.playTime = static_cast<std::int32_t>(std::min(longest, std::int64_t{world.playTime} + world.frameTime));
}

void runFrame(World& world) {
    world.frameStart = nowMs();
    runFrameSteps(world);
    if (world.quitRequested) return;
    // The wait for the next frame is part of this one, so the logic's step covers it.
    waitForFrameCap(world);
    // Any length a frame can take is a frame time, never a negative one.
    constexpr std::uint32_t longest = std::numeric_limits<std::int32_t>::max();
    world.frameTime = static_cast<std::int32_t>(std::min(longest, nowMs() - world.frameStart));
}

int runMainLoop(World& world) {
    catchQuitSignals();
    while (!quitSignalled() && world.device->run()) {
        followWindow(world);
        runFrame(world);
        if (world.quitRequested) return world.exitStatus;
    }
    return 0;
}

} // namespace vc
