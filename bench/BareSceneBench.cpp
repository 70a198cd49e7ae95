// The bare engine's frame: a scene the game saved (its nodes, meshes, emitters and textures, in
// the engine's own file format) loaded and drawn by Irrlicht alone, in the game's window settings
// (640x480, 32 bits, no stencil, no vertical sync, OpenGL). No game logic and no GUI images.
// Usage: velmor-bench-bare-scene GAME_DIR SCENE_FILE WARM_FRAMES FRAMES
// Prints frame_ms (median of the timed frames) and peak_kb.
#include "BenchReport.h"

#include <irrlicht.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 5) return 2;
    if (chdir(argv[1]) != 0) return 2; // the saved scene names its files relative to the game folder
    const int warm = std::atoi(argv[3]);
    const int frames = std::atoi(argv[4]);

    irr::IrrlichtDevice* device = bench::openBareWindow();
    if (!device) return 1;
    device->setWindowCaption(L"Velmor Corvane - bare scene");
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    irr::scene::ISceneManager* smgr = device->getSceneManager();
    if (!smgr->loadScene(argv[2])) return 1;

    // The emitters fill their systems during the warm frames, as they had in the game.
    std::vector<double> times;
    for (int i = 0; i < warm + frames && device->run(); ++i) {
        const auto begin = std::chrono::steady_clock::now();
        driver->beginScene(true, true, irr::video::SColor(255, 0, 0, 0));
        smgr->drawAll();
        driver->endScene();
        if (i >= warm)
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    std::printf("frame_ms=%.3f peak_kb=%ld\n", bench::median(times), bench::peakResidentKb());
    device->drop();
    return 0;
}
