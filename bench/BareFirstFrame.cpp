// The bare engine's start-up: the game's window (640x480, 32 bits, no stencil, no vertical sync,
// OpenGL) opened by Irrlicht alone and its first frame drawn, then the program ends.
// BENCH_EXEC_NS (CLOCK_REALTIME nanoseconds, taken just before exec) gives the time from exec.
// Prints first_frame_s and cpu_s.
#include "BenchReport.h"

#include <irrlicht.h>


#include <cstdio>
#include <cstdlib>

int main() {
    irr::IrrlichtDevice* device = bench::openBareWindow();
    if (!device) return 1;
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    device->run();
    driver->beginScene(true, true, irr::video::SColor(255, 40, 40, 60));
    device->getSceneManager()->drawAll();
    driver->endScene();
    std::printf("first_frame_s=%.3f cpu_s=%.3f\n", bench::sinceExec(), bench::cpuSeconds());
    device->drop();
    return 0;
}
