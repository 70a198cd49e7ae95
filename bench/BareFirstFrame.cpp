// The bare engine's start-up: the game's window (640x480, 32 bits, no stencil, no vertical sync,
// OpenGL) opened by Irrlicht alone and its first frame drawn, then the program ends.
// BENCH_EXEC_NS (CLOCK_REALTIME nanoseconds, taken just before exec) gives the time from exec.
// Prints first_frame_s and cpu_s.
#include "BenchReport.h"

#include <irrlicht.h>

#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {
double sinceExec() {
    const char* exec = std::getenv("BENCH_EXEC_NS");
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const double nowNs = static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
    return exec ? (nowNs - std::atof(exec)) / 1e9 : 0;
}
} // namespace

int main() {
    irr::SIrrlichtCreationParameters params;
    params.DriverType = irr::video::EDT_OPENGL;
    params.WindowSize = irr::core::dimension2du(640, 480);
    params.Bits = 32;
    params.Stencilbuffer = false;
    params.Vsync = false;
    irr::IrrlichtDevice* device = irr::createDeviceEx(params);
    if (!device) return 1;
    device->getLogger()->setLogLevel(irr::ELL_NONE);
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    device->run();
    driver->beginScene(true, true, irr::video::SColor(255, 40, 40, 60));
    device->getSceneManager()->drawAll();
    driver->endScene();
    std::printf("first_frame_s=%.3f cpu_s=%.3f\n", sinceExec(), bench::cpuSeconds());
    device->drop();
    return 0;
}
