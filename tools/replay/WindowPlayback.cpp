#include "WindowPlayback.h"

#include "persist/ReplayPlayback.h"
#include "screens/VictorySequence.h"
#include "shell/GuiImages.h"
#include "shell/MainLoop.h"
#include "shell/MyEventReceiver.h"
#include "shell/QuitSignals.h"
#include "shell/SdlSoundEngine.h"
#include "shell/SilentSoundEngine.h"
#include "shell/Startup.h"
#include "shell/WorldScene.h"

#include <chrono>
#include <memory>
#include <thread>

namespace vctool {

namespace {

// The window's own keys only end the playback; the game's keys come from the recording.
class QuitKeys : public irr::IEventReceiver {
public:
    bool OnEvent(const irr::SEvent& event) override {
        if (event.EventType == irr::EET_KEY_INPUT_EVENT && static_cast<int>(event.KeyInput.Key) == vc::KeyEscape &&
            event.KeyInput.PressedDown)
            quit = true;
        return event.EventType == irr::EET_KEY_INPUT_EVENT;
    }
    bool quit = false;
};

using Clock = std::chrono::steady_clock;

constexpr int endingFrameMs = 16;

} // namespace

int playInWindow(const vc::Replay& replay, bool fast) {
    QuitKeys windowKeys;
    vc::MyEventReceiver recordedKeys;
    irr::IrrlichtDevice* device =
        vc::createGameDevice(false, &windowKeys, {irr::video::EDT_OPENGL, irr::video::EDT_BURNINGSVIDEO});
    if (!device) return 1;
    std::unique_ptr<vc::SoundEngine> sound = vc::createSdlSoundEngine();
    if (!sound) sound = std::make_unique<vc::SilentSoundEngine>();

    auto world = std::make_unique<vc::World>();
    vc::World& w = *world;
    w.device = device;
    w.driver = device->getVideoDriver();
    w.smgr = device->getSceneManager();
    w.guienv = device->getGUIEnvironment();
    w.soundEngine = sound.get();
    w.receiver = &recordedKeys;
    device->getCursorControl()->setVisible(false);
    vc::takeOverEngineClock(w);
    vc::createWorldScene(w);
    vc::createGuiImages(w);
    vc::startReplayedGame(w, replay);

    vc::catchQuitSignals();
    std::size_t next = 0;
    Clock::time_point frameStart = Clock::now();
    while (!vc::quitSignalled() && !windowKeys.quit && device->run()) {
        if (next < replay.frames.size() && !w.quitRequested) {
            const vc::ReplayFrame& frame = replay.frames[next++];
            // A recorded frame time is how long the frame before it took.
            if (!fast) std::this_thread::sleep_until(frameStart + std::chrono::milliseconds(frame.frameTime));
            frameStart = Clock::now();
            vc::runReplayedFrame(w, frame);
        } else {
            // A won game's ending plays on after the recording, up to the credits' last line.
            if (w.gameState == vc::GameState::Victory && w.ending.part != vc::EndingLeaving) {
                recordedKeys.clear(); // the recording's last presses are no one's wish to skip
                w.frameTime = endingFrameMs;
                vc::victoryStep(w);
            }
            vc::drawFrame(w);
            std::this_thread::sleep_for(std::chrono::milliseconds(endingFrameMs));
        }
    }
    w.soundEngine->stopAllSounds();
    device->drop();
    return 0;
}

} // namespace vctool
