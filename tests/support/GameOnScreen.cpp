/*
 * Tries up to three servers in turn, each with up to ten window attempts while it stays alive, so
 * failure costs at most 30 starts and 3 s of sleeping.
 */
#include "GameOnScreen.h"

#include "shell/RecordingSoundEngine.h"

#include <cstdlib>
#include <sstream>
#include <unistd.h>

namespace vctest {

GameOnScreen startGameOnScreen(const std::string& xvfbLog) {
    vc::StartupOptions options;
    options.drivers = {irr::video::EDT_OPENGL};
    options.makeSoundEngine = [] { return std::unique_ptr<vc::SoundEngine>(new vc::RecordingSoundEngine()); };
    GameOnScreen on;
    for (int server = 0; server < 3; ++server) {
        on.screen = std::make_unique<VirtualScreen>(xvfbLog);
        if (on.screen->display().empty()) continue;
        setenv("DISPLAY", on.screen->display().c_str(), 1);
        for (int attempt = 0; attempt < 10 && on.screen->running(); ++attempt) {
            on.game = std::make_unique<vc::Game>(options);
            // A new stream for each attempt, so a retry still finds its answer if the failed start
            // read it.
            std::istringstream console("n\n");
            std::ostringstream out;
            if (on.game->start(console, out)) return on;
            usleep(100000);
        }
    }
    on.game.reset();
    return on;
}

} // namespace vctest
