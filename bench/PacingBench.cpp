// The frame cap in the real game: the menu or stage 1 in the window on OpenGL, frames run as the
// main loop runs them (device, logic, drawing, the wait for the cap), for a stretch of wall time.
// CPU is the whole process's (the game's thread, the sound thread, Mesa's rasteriser threads);
// frame times are the spacing of the frames' starts on the monotonic clock.
// Usage: velmor-bench-pacing menu|stage default|unlimited SECONDS
// Prints cores (CPU seconds per second), fps, p50_ms, p99_ms, cap (the cap held, 0 unlimited), the
// display's refresh rate read (0 unknown) and the swap interval the driver took (-1 none).
#include "bosses/StageProgress.h"
#include "math/MathLib.h"
#include "shell/FramePacer.h"
#include "shell/LaterAssets.h"
#include "shell/MainLoop.h"
#include "shell/MyEventReceiver.h"
#include "shell/Startup.h"
#include "stage/LevelFile.h"
#include "stage/StageScene.h"
#include "stage/StageStart.h"

#include "BenchReport.h"
#include "GameInWindow.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())));
    return values[at];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    const bool stage = std::strcmp(argv[1], "stage") == 0;
    const bool unlimited = std::strcmp(argv[2], "unlimited") == 0;
    const double seconds = std::atof(argv[3]);

    vc::Game game(bench::openGlOnly());
    if (!bench::startInWindow(game)) return 1;
    vc::World& w = game.world();
    vc::finishLoading(w);
    vc::seedRandom(2024);
    w.playerOptions.frameCap = unlimited ? vc::frameCapUnlimited : vc::frameCapFollowDisplay;
    if (stage) {
        // Stage 1 as a player flies it: the level's waves, fire held, the hull kept full.
        w.gameState = vc::GameState::Play;
        vc::startPlay(w);
        vc::showStageScene(w, 1);
        vc::loadLevel(w, 1);
        w.fade = 0;
        w.bannerShown = true;
        w.device->postEventFromUser(vc::keyEvent(vc::KeyX, true));
    }
    auto frame = [&w] {
        if (w.gameState == vc::GameState::Play) w.health = 100;
        w.device->run();
        vc::runFrame(w);
    };
    // Settles: the menu's fade-in, the first frames' uploads.
    for (const auto until = Clock::now() + std::chrono::seconds(2); Clock::now() < until;) frame();

    std::vector<double> spacing;
    spacing.reserve(1 << 20);
    const double cpuStart = bench::cpuSeconds();
    const Clock::time_point start = Clock::now();
    Clock::time_point last = start;
    const Clock::time_point end = start + std::chrono::microseconds(static_cast<long long>(seconds * 1e6));
    while (last < end) {
        frame();
        const Clock::time_point now = Clock::now();
        spacing.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    }
    const double wall = std::chrono::duration<double>(last - start).count();
    const double cpu = bench::cpuSeconds() - cpuStart;
    std::printf("cores=%.3f fps=%.1f p50_ms=%.3f p99_ms=%.3f cap=%d refresh=%d vsync=%d frames=%zu state=%d\n",
                cpu / wall,
                static_cast<double>(spacing.size()) / wall, percentile(spacing, 0.5), percentile(spacing, 0.99),
                vc::framesPerSecondCap(w.playerOptions.frameCap, w.displayRefreshHz), w.displayRefreshHz,
                w.swapIntervalTaken ? w.swapInterval : -1, spacing.size(),
                static_cast<int>(w.gameState));
    return 0;
}
