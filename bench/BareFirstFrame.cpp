// The bare engine's start-up: the game's window (640x480, 32 bits, no stencil, no vertical sync,
// OpenGL) opened by Irrlicht alone and its first frame drawn, then the program ends.
// With "menu" (run in the game folder), the frames of the game's first lit menu frame instead,
// drawn by the engine alone: the loading picture, then the logo at the menu's first fade-in
// alpha. Mesa compiles a program for each new way of drawing, which the empty frame never needs.
// BENCH_EXEC_NS (CLOCK_REALTIME nanoseconds, taken just before exec) gives the time from exec.
// Usage: velmor-bench-bare-first-frame [menu]
// Prints first_frame_s and cpu_s.
#include "BenchReport.h"

#include <irrlicht.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const bool menu = argc > 1 && std::strcmp(argv[1], "menu") == 0;
    irr::IrrlichtDevice* device = bench::openBareWindow();
    if (!device) return 1;
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    irr::gui::IGUIEnvironment* gui = device->getGUIEnvironment();
    device->run();
    if (menu) {
        driver->beginScene(true, true, irr::video::SColor(0, 0, 0, 0));
        irr::gui::IGUIImage* loading = gui->addImage(driver->getTexture("resources/intro_screen.PNG"), {0, 0});
        gui->drawAll();
        loading->setVisible(false);
        driver->endScene();
        irr::gui::IGUIImage* logo = gui->addImage(driver->getTexture("resources/corvane_logo.jpg"), {0, 0});
        logo->setColor(irr::video::SColor(2, 255, 255, 255));
        device->run();
    }
    driver->beginScene(true, true, irr::video::SColor(255, 40, 40, 60));
    device->getSceneManager()->drawAll();
    gui->drawAll();
    driver->endScene();
    std::printf("first_frame_s=%.3f cpu_s=%.3f\n", bench::sinceExec(), bench::cpuSeconds());
    device->drop();
    return 0;
}
