#pragma once
// The real game in an OpenGL window on a fresh Xvfb of its own, started as a player who answers
// the console question with "n", with the recording sound layer.
#include "VirtualScreen.h"

#include "shell/Startup.h"

#include <memory>
#include <string>

namespace vctest {

struct GameOnScreen {
    std::unique_ptr<VirtualScreen> screen;
    std::unique_ptr<vc::Game> game;  // null when no window could be opened
};

// A fresh server may refuse the first window: a few tries, and a new server if it went away.
// The server's messages go to `xvfbLog`.
GameOnScreen startGameOnScreen(const std::string& xvfbLog);

} // namespace vctest
