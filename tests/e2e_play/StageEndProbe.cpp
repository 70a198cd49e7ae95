// The real game, started a few seconds before the end of stage 2 and run for a while on the
// OpenGL driver, so the way out of a stage can be photographed: the stage-end image, the fade to
// black and the banner of stage 3. The ship is kept whole; the probe is about the stage's end.
// Usage: velmor-stage-end-probe SECONDS
#include "ProbeGame.h"

#include "shell/MainLoop.h"

#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const irr::u32 runMs = static_cast<irr::u32>(std::atoi(argv[1])) * 1000;

    vc::Game game(probe::openGlWithRecordedSound());
    if (!probe::startInWindow(game)) return 1;

    vc::World& w = game.world();
    probe::enterStage(w, 2);
    w.progress = -515; // 2.4 s before the boss mark, 4.8 s before the exit mark
    w.bannerShown = true;

    const irr::u32 end = w.device->getTimer()->getRealTime() + runMs;
    while (w.device->run() && w.device->getTimer()->getRealTime() < end) {
        w.health = 100;
        vc::runFrame(w);
    }
    return w.stage == 3 ? 0 : 3;
}
