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
#include <cwchar>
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
        // Key events are reported as handled so that the engine does nothing further with them;
        // other events pass on.
        return event.EventType == irr::EET_KEY_INPUT_EVENT;
    }
    bool quit = false;
};

using Clock = std::chrono::steady_clock;

// How long the end of a replay is shown before the window closes by itself.
constexpr int endShownSeconds = 6;

// The end of the recording said in words, on black: what was played, and that the window is
// about to close. Centred in whatever size the window has.
void drawReplayEnd(vc::World& w, const vc::Replay& replay, bool reachedGameOver, int secondsLeft) {
    w.driver->beginScene(true, true, irr::video::SColor(255, 0, 0, 0));
    if (w.font) {
        // The name as a player could have typed it; any other byte a file may hold shows as "?".
        wchar_t name[24] = L"(no name)";
        if (!replay.name.empty()) {
            std::size_t n = 0;
            for (; n < replay.name.size() && n + 1 < sizeof name / sizeof name[0]; ++n) {
                const unsigned char c = static_cast<unsigned char>(replay.name[n]);
                name[n] = c >= ' ' && c <= '~' ? static_cast<wchar_t>(c) : L'?';
            }
            name[n] = L'\0';
        }
        wchar_t result[160];
        std::swprintf(result, sizeof result / sizeof result[0], L"%ls: %d points, stage %u, %u ships destroyed",
                      name, static_cast<int>(replay.score),
                      static_cast<unsigned>(replay.stage), static_cast<unsigned>(replay.kills));
        wchar_t closing[96];
        std::swprintf(closing, sizeof closing / sizeof closing[0], L"Closing in %d s - Escape closes now", secondsLeft);
        const wchar_t* lines[] = {reachedGameOver ? L"End of the replay" : L"The recording ends here", result,
                                  closing};
        const irr::core::dimension2du screen = w.driver->getScreenSize();
        const int lineHeight = 24;
        int y = static_cast<int>(screen.Height) / 2 - lineHeight * 3 / 2;
        for (const wchar_t* line : lines) {
            w.font->draw(line, irr::core::recti(0, y, static_cast<int>(screen.Width), y + lineHeight),
                         irr::video::SColor(255, 255, 255, 255), true, true);
            y += lineHeight;
        }
    }
    w.driver->endScene();
}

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
    bool ended = false;
    Clock::time_point endedAt;
    while (!vc::quitSignalled() && !windowKeys.quit && device->run()) {
        if (next < replay.frames.size() && !w.quitRequested) {
            const vc::ReplayFrame& frame = replay.frames[next++];
            // A recorded frame time is how long the frame before it took.
            if (!fast) std::this_thread::sleep_until(frameStart + std::chrono::milliseconds(frame.frameTime));
            frameStart = Clock::now();
            vc::runReplayedFrame(w, frame);
            continue;
        }
        // A won game's ending plays on after the recording, up to the credits' last line.
        if (w.gameState == vc::GameState::Victory && w.ending.part != vc::EndingLeaving) {
            recordedKeys.clear(); // the recording's last presses are no one's wish to skip
            w.frameTime = endingFrameMs;
            vc::victoryStep(w);
            vc::drawFrame(w);
            std::this_thread::sleep_for(std::chrono::milliseconds(endingFrameMs));
            continue;
        }
        // Past the last recorded frame the game would wait for a name that never comes: the
        // replay says it has ended instead, and the window closes by itself.
        if (!ended) {
            ended = true;
            endedAt = Clock::now();
            w.soundEngine->stopAllSounds();
        }
        const auto shown = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - endedAt).count();
        if (shown >= endShownSeconds * 1000) break;
        drawReplayEnd(w, replay, w.gameState != vc::GameState::Play,
                      endShownSeconds - static_cast<int>(shown / 1000));
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    w.soundEngine->stopAllSounds();
    device->drop();
    return 0;
}

} // namespace vctool
