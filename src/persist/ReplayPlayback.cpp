#include "persist/ReplayPlayback.h"

#include "math/MathLib.h"
#include "persist/GameOverScreen.h"
#include "persist/ReplayRecorder.h"
#include "shell/GuiImages.h"
#include "shell/MainLoop.h"
#include "shell/MenuScreen.h"
#include "shell/MyEventReceiver.h"
#include "shell/SilentSoundEngine.h"
#include "shell/WorldScene.h"

#include <memory>

namespace vc {

namespace {

// Frames of no time never bring a game over, however many there are: a replay with more frames
// than any machine draws in its play (ten thousand a second on average, past a margin for a game's
// first moments) is refused unplayed, rather than played until its CPU time runs out.
constexpr std::int64_t fastestFramesPerMs = 10;
constexpr std::int64_t framesBeyondPlay = 100'000;

// Irrlicht objects are reference counted, so the device is released with drop and not deleted.
struct DeviceDrop {
    void operator()(irr::IrrlichtDevice* device) const {
        if (device) device->drop();
    }
};

} // namespace

void startReplayedGame(World& world, const Replay& replay) {
    // The menu's last frame before a game: faded out and leaving, with nothing pressed.
    world.gameState = GameState::Menu;
    world.menuLeaving = true;
    world.fade = 0;
    world.frameTime = 0;
    world.receiver->clear();
    menuStep(world);
    // Seeded after the menu step, so that numbers drawn during that step cannot shift the game's
    // own sequence.
    seedRandom(replay.randomState);
    world.engineClock = replay.engineClock;
    world.device->getTimer()->setTime(world.engineClock);
}

// The inputs must be in place before the steps run, as the logic takes them from the world.
void runReplayedFrame(World& world, const ReplayFrame& frame) {
    restoreReplayKeys(*world.receiver, frame.keys);
    world.frameTime = frame.frameTime;
    world.frameRate = frame.frameRate;
    runFrameStepsOnInputs(world);
}

ReplayOutcome replayHeadless(const Replay& replay, const ReplayLimits& limits, const ReplayHooks& hooks) {
    ReplayOutcome outcome;
    const std::int64_t recordedPlay = recordedPlayMs(replay);
    if (recordedPlay > limits.maxPlayTimeMs) {
        outcome.reason = "endless: no game over within the play-time limit";
        return outcome;
    }
    if (static_cast<std::int64_t>(replay.frames.size()) > framesBeyondPlay + fastestFramesPerMs * recordedPlay) {
        outcome.reason = "endless: more frames than any machine draws in its play";
        return outcome;
    }
    MyEventReceiver keys;
    SilentSoundEngine silence;
    irr::SIrrlichtCreationParameters params;
    params.DriverType = irr::video::EDT_NULL;
    params.WindowSize = irr::core::dimension2du(640, 480);
    params.Bits = 32;
    params.EventReceiver = &keys;
    // The engine greets on standard output unless told not to; the verdict owns that stream.
    params.LoggingLevel = irr::ELL_NONE;
    std::unique_ptr<irr::IrrlichtDevice, DeviceDrop> device(irr::createDeviceEx(params));
    if (!device) {
        outcome.reason = "no engine device";
        return outcome;
    }
    auto world = std::make_unique<World>();
    World& w = *world;
    w.device = device.get();
    w.driver = device->getVideoDriver();
    w.smgr = device->getSceneManager();
    w.guienv = device->getGUIEnvironment();
    w.soundEngine = &silence;
    w.receiver = &keys;
    w.musicOn = false;
    w.soundOn = false;
    takeOverEngineClock(w);
    createWorldScene(w);
    createGuiImages(w);
    startReplayedGame(w, replay);

    outcome.played = true;
    for (const ReplayFrame& frame : replay.frames) {
        if (hooks.beforeFrame) hooks.beforeFrame(w, outcome.frames);
        runReplayedFrame(w, frame);
        outcome.playTimeMs += frame.frameTime;
        if (hooks.afterFrame) hooks.afterFrame(w, outcome.frames);
        ++outcome.frames;
        // Play left is the game over, whether the name entry or a won game's ending comes next.
        if (w.gameState != GameState::Play) {
            outcome.reachedGameOver = true;
            break;
        }
    }
    outcome.score = wholeScore(w.score);
    outcome.stage = w.lastGameStage;
    outcome.kills = static_cast<std::uint32_t>(w.statShipsDestroyed);
    if (!outcome.reachedGameOver) {
        outcome.reason = "the recorded frames end before the game over";
        return outcome;
    }
    outcome.matched = outcome.frames == replay.frames.size() && outcome.score == replay.score &&
                      outcome.stage == replay.stage && outcome.kills == replay.kills;
    if (!outcome.matched) outcome.reason = "the replayed game differs from the recorded result";
    return outcome;
}

} // namespace vc
