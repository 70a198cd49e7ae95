#pragma once
// What every on-screen probe starts with: the real game, started as a player starts it (window,
// not full screen) on the OpenGL driver with a recording sound layer, put into Play on a stage
// with its sky, boss and banner and the stage's level loaded.
#include "shell/LaterAssets.h"
#include "shell/RecordingSoundEngine.h"
#include "shell/Startup.h"
#include "stage/LevelFile.h"
#include "stage/StageScene.h"
#include "stage/StageStart.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <sstream>

namespace probe {

inline vc::StartupOptions openGlWithRecordedSound() {
    vc::StartupOptions options;
    options.drivers = {irr::video::EDT_OPENGL};
    options.makeSoundEngine = [] { return std::unique_ptr<vc::SoundEngine>(new vc::RecordingSoundEngine()); };
    return options;
}

// Start-up answered "n" (or "y" with VELMOR_PROBE_FULL_SCREEN=1), and what the menu's frames
// would load loaded now, as a menu choice does; false when it failed (no window).
inline bool startInWindow(vc::Game& game) {
    const char* fullScreen = std::getenv("VELMOR_PROBE_FULL_SCREEN");
    std::istringstream console(fullScreen && std::string(fullScreen) == "1" ? "y\n" : "n\n");
    std::ostringstream out;
    if (!game.start(console, out)) return false;
    vc::finishLoading(game.world());
    return true;
}

// Play on the stage, the first frame's set-up done, under a black screen that then fades in.
inline void enterStage(vc::World& w, int stage) {
    w.gameState = vc::GameState::Play;
    w.fade = vc::fadeFull;
    vc::startPlay(w);
    vc::showStageScene(w, stage);
    w.stage = static_cast<std::uint8_t>(stage);
    vc::loadLevel(w, stage);
}

} // namespace probe
