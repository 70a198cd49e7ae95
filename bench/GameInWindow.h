#pragma once
// The game as main() starts it, but on the OpenGL driver only (a software fallback would measure
// something else), with "n" answered to the full-screen question.
#include "shell/Startup.h"

#include <sstream>

namespace bench {

inline vc::StartupOptions openGlOnly() {
    vc::StartupOptions options;
    options.drivers = {irr::video::EDT_OPENGL};
    return options;
}

// False when the game could not start.
inline bool startInWindow(vc::Game& game) {
    std::istringstream console("n\n");
    std::ostringstream out;
    return game.start(console, out);
}

} // namespace bench
