// The game's start-up as main() runs it (window answer "n", the OpenGL driver, the SDL sound
// layer), then main-loop frames until the first lit menu frame: the first one in which the menu's
// fade-in shows anything (alpha 2 or more). Then the program ends.
// BENCH_EXEC_NS (CLOCK_REALTIME nanoseconds, taken just before exec) gives the time from exec.
// Prints first_frame_s and cpu_s.
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "stage/StageStart.h"

#include "BenchReport.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

int main() {
    vc::Game game;
    std::istringstream console("n\n");
    std::ostringstream out;
    if (!game.start(console, out)) return 1;
    vc::World& w = game.world();
    for (int i = 0; i < 1000 && w.device->run(); ++i) {
        vc::runFrame(w);
        if (w.gameState == vc::GameState::Menu && w.fade >= vc::firstLitFade) break;
    }
    std::printf("first_frame_s=%.3f cpu_s=%.3f\n", bench::sinceExec(), bench::cpuSeconds());
    return 0;
}
