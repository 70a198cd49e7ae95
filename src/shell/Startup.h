#pragma once
// Start-up: from a bare console process to the first frame of the menu, and the release of
// everything at the end. main() only calls runGame.
#include "persist/ReplayRecorder.h"
#include "shell/FirstPictures.h"
#include "shell/Gamepads.h"
#include "shell/MyEventReceiver.h"
#include "shell/PictureFrame.h"
#include "shell/SoundEngine.h"
#include "stage/World.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <vector>

namespace vc {

// The question asked on the console before the window opens.
extern const char* const fullscreenQuestion;

using SoundEngineFactory = std::function<std::unique_ptr<SoundEngine>()>;

struct StartupOptions {
    // Tried in order until one gives a device; the software renderer stands in for missing OpenGL.
    std::vector<irr::video::E_DRIVER_TYPE> drivers{irr::video::EDT_OPENGL, irr::video::EDT_BURNINGSVIDEO};
    // nullptr from it means no sound engine: the program ends with status 1.
    SoundEngineFactory makeSoundEngine;  // the SDL2_mixer engine when empty
};

// Asks the full-screen question and reads the answer: one character, then the rest of the line
// is dropped. "Y" or "y" means full screen, anything else a window; nothing when there is no
// console to answer (the end of input at once).
std::optional<bool> askFullscreenOnConsole(std::istream& console, std::ostream& out);

// The game's window: 640 by 480 unless asked otherwise, 32 bits, no stencil, no vertical sync,
// the engine silent. nullptr when none of the drivers gives a device.
irr::IrrlichtDevice* createGameDevice(bool fullscreen, irr::IEventReceiver* receiver,
                                      const std::vector<irr::video::E_DRIVER_TYPE>& drivers,
                                      irr::core::dimension2du size = layoutSize());

// Shows "resources/intro_screen.PNG" once; it stays on screen while the rest of start-up runs.
void showLoadingImage(World& world);
// Seeds the game's one random generator from the calendar time (seconds times 1000, mod 2^32).
void seedRandomFromClock();
// Starts the looping menu music at volume 0 when music is on; the menu fades it in.
void startMenuMusic(World& world);

// Owns what start-up makes. The destructor releases the engine device, then the sound engine,
// then the receiver.
class Game {
public:
    explicit Game(StartupOptions options = {});
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Every start-up step up to the main loop. False when the program must end now, with
    // exitStatus(): 1 without a device or sound engine, 0 for an unreadable stored player name.
    bool start(std::istream& console, std::ostream& out);
    // The main loop; returns the exit status.
    int run();

    World& world() { return *worldRecord; }
    MyEventReceiver& receiver() { return keys; }
    ReplayRecorder& replayRecorder() { return recorder; }
    int exitStatus() const { return status; }

private:
    MyEventReceiver keys;  // made first of all, before the console question
    StartupOptions options;
    bool sdlSound = false;  // the SDL engine, whose libraries can be opened ahead
    std::unique_ptr<FirstPictures> firstPictures;  // decoding from the start of start()
    std::unique_ptr<SoundEngine> sound;
    std::unique_ptr<Gamepads> pads;  // after the sound: SDL's subsystems start one at a time
    std::unique_ptr<World> worldRecord;
    ReplayRecorder recorder;
    int status = 0;
};

// The whole program: start-up, main loop, release. Returns the process exit status.
int runGame(std::istream& console, std::ostream& out, StartupOptions options = {});

} // namespace vc
