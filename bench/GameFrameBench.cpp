// The real game's frame at a heavy moment, on the window's OpenGL driver with its real sound layer:
// a stage entered as a player reaches it, its logic run ahead without drawing (16 ms frames, fire
// held, hull kept full), then frames drawn and timed as the main loop runs them. The scene of the
// middle timed frame is saved in the engine's own format, so a bare engine program can draw the
// same nodes, emitters and textures. With the boss worn down, its sinking blasts are in the frames.
// Usage: velmor-bench-frame STAGE AHEAD_SECONDS FRAMES BOSS|WAVES SCENE_FILE
// Prints frame_ms (median), peak_kb, emitters and ships; with FRAMES 0 only the ahead run, and the
// moment of the stage with the most fighters alive (densest_s).
#include "bosses/StageProgress.h"
#include "shell/MainLoop.h"
#include "shell/MyEventReceiver.h"
#include "shell/Startup.h"
#include "stage/LevelFile.h"
#include "stage/StageStart.h"
#include "math/MathLib.h"

#include "BenchReport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

constexpr int aheadFrameMs = 16;

int shipsAlive(const vc::World& w) {
    return static_cast<int>(
        std::count_if(std::begin(w.ships), std::end(w.ships), [](const vc::AIShip& s) { return s.free == 0; }));
}

// Particle systems that are shown and have an emitter: the effects burning in this frame.
int emitting(irr::scene::ISceneNode* node) {
    int n = 0;
    if (node->getType() == irr::scene::ESNT_PARTICLE_SYSTEM && node->isVisible() &&
        static_cast<irr::scene::IParticleSystemSceneNode*>(node)->getEmitter())
        ++n;
    for (irr::scene::ISceneNode* child : node->getChildren()) n += emitting(child);
    return n;
}

void holdFire(vc::World& w) { w.device->postEventFromUser(vc::keyEvent(vc::KeyX, true)); }

} // namespace

int main(int argc, char** argv) {
    if (argc < 6) return 2;
    const int stage = std::atoi(argv[1]);
    const int aheadMs = static_cast<int>(std::atof(argv[2]) * 1000);
    const int frames = std::atoi(argv[3]);
    const bool boss = std::strcmp(argv[4], "BOSS") == 0;
    const char* sceneFile = argv[5];
    if (stage < 1 || stage > vc::stageCount) return 2;

    vc::StartupOptions options;
    options.drivers = {irr::video::EDT_OPENGL};
    vc::Game game(options);
    std::istringstream console("n\n");
    std::ostringstream out;
    if (!game.start(console, out)) return 1;
    vc::World& w = game.world();
    vc::seedRandom(2024); // the same fight every run

    w.gameState = vc::GameState::Play;
    vc::startPlay(w);
    for (int s = 1; s <= stage; ++s) w.skyBox[s - 1]->setVisible(true);
    w.stage = static_cast<std::uint8_t>(stage);
    vc::loadLevel(w, stage);
    w.fade = 0;
    w.bannerShown = true;
    if (boss) w.progress = vc::bossMark - 0.001;
    holdFire(w);

    int densest = 0, densestMs = 0;
    for (int spent = 0; spent < aheadMs; spent += aheadFrameMs) {
        w.health = 100;
        w.frameTime = aheadFrameMs;
        vc::runGameStateLogic(w);
        if (shipsAlive(w) > densest) {
            densest = shipsAlive(w);
            densestMs = spent;
        }
    }
    if (frames == 0) {
        std::printf("densest_s=%.2f ships=%d\n", densestMs / 1000.0, densest);
        return 0;
    }
    std::vector<double> times;
    int emitters = 0, ships = 0;
    for (int i = 0; i < frames && w.device->run(); ++i) {
        w.health = 100;
        // A quarter in, the boss is at its last hit: the held fire destroys it, and its wreck
        // blasts burn with its bullets still flying.
        if (boss && i == frames / 4) w.bossHealth = std::min(w.bossHealth, 0.05);
        const auto begin = std::chrono::steady_clock::now();
        vc::runFrame(w);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
        if (i == frames / 2) {
            emitters = emitting(w.smgr->getRootSceneNode());
            ships = shipsAlive(w);
            w.smgr->saveScene(sceneFile);
        }
    }
    std::printf("frame_ms=%.3f peak_kb=%ld emitters=%d ships=%d\n", bench::median(times), bench::peakResidentKb(),
                emitters, ships);
    return 0;
}
