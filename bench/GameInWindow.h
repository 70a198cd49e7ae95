#pragma once
// The game as main() starts it, but on the OpenGL driver only (a software fallback would measure
// something else), with "n" answered to the full-screen question.
#include "shell/Startup.h"

#include <cstdlib>
#include <sstream>
#include <string>

namespace bench {

inline vc::StartupOptions openGlOnly() {
    vc::StartupOptions options;
    options.drivers = {irr::video::EDT_OPENGL};
    return options;
}

// BENCH_FULL_SCREEN=1: "y" answered instead, so the game fills the X screen as a player's full
// screen does, its 3D scene at the picture's own pixels.
inline bool fullScreenAsked() {
    const char* asked = std::getenv("BENCH_FULL_SCREEN");
    return asked && std::string(asked) == "1";
}

// False when the game could not start.
inline bool startInWindow(vc::Game& game) {
    std::istringstream console(fullScreenAsked() ? "y\n" : "n\n");
    std::ostringstream out;
    return game.start(console, out);
}

} // namespace bench
