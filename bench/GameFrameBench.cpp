// The real game's frame at a heavy moment, on the window's OpenGL driver with its real sound layer:
// a stage entered as a player reaches it, its logic run ahead without drawing (16 ms frames, fire
// held, hull kept full), then frames drawn as the main loop runs them. With the boss worn down, its
// sinking blasts are in the frames. Half-way the engine's clock is stopped and frame time held at 0:
// from then on every frame draws the same moment, and those frames are timed. That moment is
// written as a scene snapshot (SceneSnapshot.h), which the bare engine program draws.
// Usage: velmor-bench-frame STAGE AHEAD_SECONDS FRAMES BOSS|WAVES SNAPSHOT_FILE
// Prints frame_ms (median of the held frames), moving_ms (median of the frames before), peak_kb,
// emitters, ships and the live particles when the timing began and ended; with FRAMES 0 only the
// ahead run, and the moment of the stage with the most fighters alive (densest_s).
#include "bosses/StageProgress.h"
#include "shell/MainLoop.h"
#include "screens/Hud.h"
#include "shell/LaterAssets.h"
#include "shell/MyEventReceiver.h"
#include "shell/Startup.h"
#include "stage/LevelFile.h"
#include "stage/StageScene.h"
#include "stage/StageStart.h"
#include "math/MathLib.h"

#include "BenchReport.h"
#include "GameInWindow.h"
#include "SceneSnapshot.h"
#include "WindowPicture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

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

using irr::scene::IParticleSystemSceneNode;

// A capture affector on every particle system, added once.
struct Captures {
    std::vector<std::pair<IParticleSystemSceneNode*, bench::ParticleCapture*>> all;
    void attach(irr::scene::ISceneNode* node) {
        if (node->getType() == irr::scene::ESNT_PARTICLE_SYSTEM) {
            auto* system = static_cast<IParticleSystemSceneNode*>(node);
            auto* capture = new bench::ParticleCapture();
            system->addAffector(capture);
            capture->drop();
            all.emplace_back(system, capture);
        }
        for (irr::scene::ISceneNode* child : node->getChildren()) attach(child);
    }
    void arm(bool on) {
        for (auto& entry : all) {
            entry.second->armed = on;
            entry.second->taken.clear();
        }
    }
    const std::vector<irr::scene::SParticle>& of(IParticleSystemSceneNode* system) const {
        static const std::vector<irr::scene::SParticle> none;
        for (const auto& entry : all)
            if (entry.first == system) return entry.second->taken;
        return none;
    }
    // Hidden systems still run their particles, but only the shown ones are drawn and written.
    std::size_t shown() const {
        std::size_t n = 0;
        for (const auto& entry : all)
            if (entry.first->isVisible()) n += entry.second->taken.size();
        return n;
    }
};

void writeNodes(vc::World& w, irr::scene::ISceneNode* node, const Captures& captures, bench::SnapshotWriter& out) {
    if (!node->isVisible()) return;
    // The bare program places every node in the world, as the root's child.
    const bool placed = node == w.smgr->getRootSceneNode() || node->getParent() == w.smgr->getRootSceneNode();
    switch (placed ? node->getType() : irr::scene::ESNT_UNKNOWN) {
    case irr::scene::ESNT_ANIMATED_MESH: {
        auto* mesh = static_cast<irr::scene::IAnimatedMeshSceneNode*>(node);
        const irr::io::path& name = w.smgr->getMeshCache()->getMeshName(mesh->getMesh()).getPath();
        out.node("mesh ", (name.size() ? std::string(name.c_str()) : std::string("-")) + " " +
                              std::to_string(mesh->getFrameNr()), node);
        out.endNode();
        out.materials(node);
        break;
    }
    case irr::scene::ESNT_SKY_BOX:
        out.node("sky", "", node);
        out.endNode();
        out.materials(node);
        break;
    case irr::scene::ESNT_PARTICLE_SYSTEM: {
        auto* system = static_cast<IParticleSystemSceneNode*>(node);
        const std::vector<irr::scene::SParticle>& particles = captures.of(system);
        out.node("particles", "", node);
        out.endNode();
        out.materials(node);
        for (irr::scene::IParticleAffector* affector : system->getAffectors()) {
            if (affector->getType() == irr::scene::EPAT_FADE_OUT) {
                auto* fade = static_cast<irr::scene::IParticleFadeOutAffector*>(affector);
                out.fade(fade->getTargetColor(), fade->getFadeOutTime());
            } else if (affector->getType() != irr::scene::EPAT_NONE) {
                out.other(1000 + affector->getType());
            }
        }
        for (const irr::scene::SParticle& p : particles) out.particle(p);
        break;
    }
    case irr::scene::ESNT_CAMERA:
    case irr::scene::ESNT_SCENE_MANAGER:
        break;
    default: out.other(node->getType()); break;
    }
    for (irr::scene::ISceneNode* child : node->getChildren()) writeNodes(w, child, captures, out);
}

void writeImages(irr::gui::IGUIElement* element, bench::SnapshotWriter& out) {
    if (!element->isVisible()) return;
    if (element->getType() == irr::gui::EGUIET_IMAGE) out.image(static_cast<irr::gui::IGUIImage*>(element));
    else if (element->getParent()) out.other(2000 + element->getType());
    for (irr::gui::IGUIElement* child : element->getChildren()) writeImages(child, out);
}

// The held frame as the bare engine is to draw it: scene, HUD, GUI, in the game's drawing order.
void writeSnapshot(vc::World& w, const Captures& captures, const char* file) {
    std::ofstream stream(file);
    bench::SnapshotWriter out(stream);
    out.time(w.device->getTimer()->getTime());
    out.camera(w.camera);
    writeNodes(w, w.smgr->getRootSceneNode(), captures, out);
    vc::HudLayout hud;
    vc::layoutHud(w, hud);
    for (int i = 0; hud.visible && i <= hud.count; ++i) {
        if (i == hud.shapesBeforeScore && w.font)
            out.text("resources/font.png", irr::core::recti(hud.scoreAt.X, hud.scoreAt.Y, 640, 480),
                     irr::video::SColor(255, 255, 255, 255), hud.scoreText);
        if (i == hud.count) break;
        out.shape(hud.shapes[i].kind == vc::HudShape::Kind::Line, hud.shapes[i].area, hud.shapes[i].colour);
    }
    writeImages(w.guienv->getRootGUIElement(), out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 6) return 2;
    const int stage = std::atoi(argv[1]);
    const int aheadMs = static_cast<int>(std::atof(argv[2]) * 1000);
    const int frames = std::atoi(argv[3]);
    const bool boss = std::strcmp(argv[4], "BOSS") == 0;
    const char* sceneFile = argv[5];
    if (stage < 1 || stage > vc::stageCount) return 2;

    vc::Game game(bench::openGlOnly());
    if (!bench::startInWindow(game)) return 1;
    vc::World& w = game.world();
    vc::finishLoading(w); // as choosing Start does
    vc::seedRandom(2024); // the same fight every run
    // The frames' own cost is measured, not the cap's wait.
    w.playerOptions.frameCap = vc::frameCapUnlimited;

    w.gameState = vc::GameState::Play;
    vc::startPlay(w);
    vc::showStageScene(w, stage);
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
    std::vector<double> moving, held;
    int emitters = 0, ships = 0;
    for (int i = 0; i < frames / 2 && w.device->run(); ++i) {
        w.health = 100;
        // A quarter in, the boss is at its last hit: the held fire destroys it, and its wreck
        // blasts burn with its bullets still flying.
        if (boss && i == frames / 4) w.bossHealth = std::min(w.bossHealth, 0.05);
        const auto begin = std::chrono::steady_clock::now();
        vc::runFrame(w);
        moving.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    emitters = emitting(w.smgr->getRootSceneNode());
    ships = shipsAlive(w);

    // The moment held: the clock stopped, frames without time. A few frames settle what the logic
    // does even then (a hit found once), the next one is captured, and the timed ones follow.
    w.device->getTimer()->stop();
    Captures captures;
    captures.attach(w.smgr->getRootSceneNode());
    auto heldFrame = [&w] {
        w.device->run();
        w.health = 100;
        w.frameTime = 0;
        vc::runFrame(w);
    };
    for (int i = 0; i < 5; ++i) heldFrame();
    captures.arm(true);
    heldFrame();
    const std::size_t particlesAtStart = captures.shown();
    writeSnapshot(w, captures, sceneFile);
    captures.arm(false);
    for (int i = 0; i < frames; ++i) {
        if (i == frames - 1) captures.arm(true);
        const auto begin = std::chrono::steady_clock::now();
        heldFrame();
        held.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    bench::pictureIfAsked(w.driver);
    std::printf("frame_ms=%.3f moving_ms=%.3f peak_kb=%ld emitters=%d ships=%d particles=%zu particles_end=%zu\n",
                bench::median(held), bench::median(moving), bench::peakResidentKb(), emitters, ships, particlesAtStart,
                captures.shown());
    return 0;
}
