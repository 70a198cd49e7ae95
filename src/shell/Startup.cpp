#include "shell/Startup.h"

#include "math/MathLib.h"
#include "persist/PlayerOptions.h"
#include "persist/SaveFiles.h"
#include "screens/KeyHints.h"
#include "shell/DisplayMode.h"
#include "shell/GuiImages.h"
#include "shell/LargeBlocks.h"
#include "shell/LaterAssets.h"
#include "shell/MainLoop.h"
#include "shell/OptionsScreen.h"
#include "shell/SdlSoundEngine.h"
#include "stage/GameRules.h"

#include <ctime>
#include <future>
#include <istream>
#include <limits>
#include <ostream>

namespace vc {

const char* const fullscreenQuestion =
    "Do you want the game to run in fullscreen mode?\n"
    " Press 'Y', and then intro, if you do.\n"
    " Press any other key, and then intro, if you do not.\n";

namespace {
constexpr const char* loadingImageFile = "resources/intro_screen.PNG";
constexpr int exitNoDevice = 1;
} // namespace

std::optional<bool> askFullscreenOnConsole(std::istream& console, std::ostream& out) {
    out << fullscreenQuestion << std::flush;
    const std::istream::int_type answer = console.get();
    if (answer == std::istream::traits_type::eof()) return std::nullopt;
    if (answer != '\n') console.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    return answer == 'Y' || answer == 'y';
}

irr::IrrlichtDevice* createGameDevice(bool fullscreen, irr::IEventReceiver* receiver,
                                      const std::vector<irr::video::E_DRIVER_TYPE>& drivers,
                                      irr::core::dimension2du size) {
    for (irr::video::E_DRIVER_TYPE driver : drivers) {
        irr::SIrrlichtCreationParameters params;
        params.DriverType = driver;
        // Only OpenGL scales the picture (DisplayMode.h); the software renderer keeps 640 by 480.
        params.WindowSize = driver == irr::video::EDT_OPENGL ? size : layoutSize();
        params.Bits = 32;
        params.Fullscreen = fullscreen;
        params.Stencilbuffer = false;
        params.Vsync = false;
        params.EventReceiver = receiver;
        // The game keeps no log, and the engine would otherwise talk on the console.
        params.LoggingLevel = irr::ELL_NONE;
        if (irr::IrrlichtDevice* device = irr::createDeviceEx(params)) {
            device->getLogger()->setLogLevel(irr::ELL_NONE);
            return device;
        }
    }
    return nullptr;
}

void showLoadingImage(World& world) {
    world.driver->beginScene(true, true, irr::video::SColor(0, 0, 0, 0));
    world.introImage = world.guienv->addImage(world.driver->getTexture(loadingImageFile),
                                              irr::core::position2di(0, 0), true, nullptr, -1);
    world.guienv->drawAll();
    // The hint names the keys of the options just read; the small font is the game's anyway.
    world.font = world.guienv->getFont(smallFontFile);
    drawKeyHints(world, HintScreen::Loading);
    world.introImage->setVisible(false);
    world.driver->endScene();
}

void seedRandomFromClock() {
    const auto seconds = static_cast<std::uint64_t>(std::time(nullptr));
    // The product is formed in 64 bits and then cut to the low 32, so the seeds of successive
    // seconds lie 1000 apart and two starts within one second get the same seed.
    seedRandom(static_cast<std::uint32_t>(seconds * 1000u));
}

void startMenuMusic(World& world) {
    if (!world.musicOn) return;
    world.menuMusic = world.soundEngine->play2D(menuTrackFile, true, false, true);
    setVolumeOf(world.menuMusic, 0);
}

Game::Game(StartupOptions startupOptions)
    : options(std::move(startupOptions)), worldRecord(std::make_unique<World>()) {
    if (!options.makeSoundEngine) {
        options.makeSoundEngine = []() -> std::unique_ptr<SoundEngine> { return createSdlSoundEngine(); };
        sdlSound = true;
    }
}

Game::~Game() {
    if (worldRecord->device) worldRecord->device->drop();
    worldRecord->device = nullptr;
    worldRecord->gamepads = nullptr;
    pads.reset();
    sound.reset();
}

bool Game::start(std::istream& console, std::ostream& out) {
    giveLargeBlocksTheirOwnMappings();
    World& w = *worldRecord;
    w.receiver = &keys;
    w.replayRecorder = &recorder;

    // The first frames' pictures decode, and the sound layer's libraries load, while the question
    // waits and the window opens; the sound engine itself is made only once there is a window.
    firstPictures = std::make_unique<FirstPictures>(std::vector<std::string>{loadingImageFile, logoPictureFile});
    const std::future<void> soundLibraries = sdlSound ? openSdlInBackground() : std::future<void>();
    const std::optional<bool> answer = askFullscreenOnConsole(console, out);
    // The window's size and full screen come from the options, so they are read before it opens.
    // A console's answer holds for this run; without a console the saved choice opens the game.
    loadPlayerOptions(w);
    applyKeyBindings(w);
    const bool fullscreen = answer.value_or(w.playerOptions.fullScreen);
    // Always a window: full screen is then the desktop's own, never a video mode switch.
    w.device = createGameDevice(false, &keys, options.drivers, windowOfScale(w.playerOptions.windowScale));
    if (!w.device) {
        status = exitNoDevice;
        return false;
    }
    w.driver = w.device->getVideoDriver();
    w.smgr = w.device->getSceneManager();
    w.guienv = w.device->getGUIEnvironment();
    openDisplay(w, fullscreen);
    takeOverEngineClock(w);

    // The sound engine starts on a thread of its own while the loading picture is drawn.
    std::future<std::unique_ptr<SoundEngine>> soundStart = std::async(std::launch::async, options.makeSoundEngine);

    w.device->getCursorControl()->setVisible(false);
    {
        // The engine reads the loading picture itself when the decoding here could not.
        FlatPictures flat(w.driver);
        firstPictures->makeTextures(w.driver, w.device->getFileSystem());
        firstPictures.reset();
        showLoadingImage(w);
    }
    sound = soundStart.get();
    if (!sound) {
        status = exitNoDevice;
        return false;
    }
    w.soundEngine = sound.get();
    applySoundLevels(w);
    pads = std::make_unique<Gamepads>();
    if (pads->available()) w.gamepads = pads.get();
    // The world's start values are its members' initial values, set when it was made.
    if (!loadSaveFiles(w)) {
        status = 0;
        return false;
    }
    seedRandomFromClock();
    // The 3D scene and what the menu does not show come in the menu's first frames.
    startWithMenuAssets(w);
    startMenuMusic(w);
    return true;
}

int Game::run() {
    status = runMainLoop(*worldRecord);
    return status;
}

int runGame(std::istream& console, std::ostream& out, StartupOptions options) {
    Game game(std::move(options));
    if (!game.start(console, out)) return game.exitStatus();
    return game.run();
}

} // namespace vc
