// The game's memory over a whole run as a player has it: the real game in its window on the OpenGL
// driver with its real sound layer, started from the menu, played through all five stages (fire
// held, hull kept full) into the name entry, the name given, then the score table and the settings
// screen visited from the menu, and the next game started; GAMES games in all. The logic runs in
// 16 ms frames and every DRAW_EVERY-th frame is drawn, so every screen and stage is drawn while its
// pictures and meshes are held. The score service is pointed at a closed port: its exchanges fail
// at once, as they do for a player without a network.
// Usage: velmor-bench-whole-run GAMES DRAW_EVERY
// Prints peak_kb (the process's peak resident memory over the whole run), per game its resident
// memory, textures and meshes held when the menu is back (menu_kb=a,b,... textures=... meshes=...)
// and won, the games that reached the end of stage 5.
#include "persist/GameOverScreen.h"
#include "shell/MainLoop.h"
#include "shell/MyEventReceiver.h"
#include "shell/Startup.h"

#include "BenchReport.h"
#include "GameInWindow.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace {

constexpr int frameMs = 16;
// Far beyond a five-stage game won with fire held (some 14 minutes of play).
constexpr int gameFramesLimit = 40 * 60 * 1000 / frameMs;

long residentKb() { return bench::statusKb("VmRSS:"); }

class Run {
public:
    Run(vc::World& world, int drawEvery) : w(world), every(drawEvery) {}

    void frame() {
        w.frameTime = frameMs;
        if (++count % every == 0) {
            w.device->run();
            vc::runFrameSteps(w);
        } else {
            vc::runGameStateLogic(w);
            w.receiver->clear();
        }
    }
    // Frames until the condition holds, within a limit; false when it did not.
    bool until(const std::function<bool()>& done, int limit = gameFramesLimit) {
        for (int i = 0; i < limit && !done(); ++i) frame();
        return done();
    }
    void key(int key, bool down) { w.device->postEventFromUser(vc::keyEvent(key, down)); }
    // A key pressed for one frame's logic.
    void tap(int k) {
        key(k, true);
        frame();
        key(k, false);
    }
    bool menuLit() const {
        return w.gameState == vc::GameState::Menu && !w.menuLeaving && w.fade >= 127 && w.nextLaterAsset < 0;
    }

private:
    vc::World& w;
    int every;
    long count = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const int games = std::atoi(argv[1]);
    const int drawEvery = std::atoi(argv[2]);
    if (games < 1 || drawEvery < 1) return 2;
    setenv("VELMOR_SCORE_SERVICE", "127.0.0.1:1", 1);

    vc::Game game(bench::openGlOnly());
    if (!bench::startInWindow(game)) return 1;
    vc::World& w = game.world();
    Run run(w, drawEvery);

    std::string menuKb, textures, meshes;
    int won = 0;
    for (int g = 0; g < games; ++g) {
        if (!run.until([&] { return run.menuLit(); }, 2000)) return 3;
        w.menuCursor = 0; // Start
        run.tap(vc::KeyX);
        run.key(vc::KeyX, true);
        if (!run.until([&] {
                w.health = 100;
                return w.gameState == vc::GameState::GameOver;
            }))
            return 4;
        run.key(vc::KeyX, false);
        won += w.statBeatenGame > g ? 1 : 0;
        run.until([] { return false; }, 100); // the name entry screen, shown
        if (!w.playerName[0]) std::strcpy(w.playerName, "bench");
        w.nameCursor = vc::okCell;
        run.tap(vc::KeyX);
        if (!run.until([&] { return run.menuLit(); }, 2000)) return 5;
        // The score table, then the settings, each shown a while and left.
        w.menuCursor = 1;
        run.tap(vc::KeyX);
        run.until([] { return false; }, 100);
        run.tap(vc::KeyX);
        if (!run.until([&] { return run.menuLit(); }, 2000)) return 6;
        w.menuCursor = 2;
        run.tap(vc::KeyX);
        run.until([] { return false; }, 100);
        run.tap(vc::KeyDown);
        run.tap(vc::KeyDown);
        run.tap(vc::KeyX);
        if (!run.until([&] { return run.menuLit(); }, 2000)) return 7;
        const char* comma = g ? "," : "";
        menuKb += comma + std::to_string(residentKb());
        textures += comma + std::to_string(w.driver->getTextureCount());
        meshes += comma + std::to_string(w.smgr->getMeshCache()->getMeshCount());
    }
    std::printf("peak_kb=%ld menu_kb=%s textures=%s meshes=%s won=%d\n", bench::peakResidentKb(), menuKb.c_str(),
                textures.c_str(), meshes.c_str(), won);
    return 0;
}
