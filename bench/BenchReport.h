#pragma once
// What every bench program reports besides its own numbers: the process's peak resident memory
// and CPU time, and the median of a series of frame times.
#include <irrlicht.h>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace bench {

// A figure of /proc/self/status in kB ("VmHWM:", "VmRSS:"); 0 when it cannot be read.
inline long statusKb(const char* field) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    long kb = 0;
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, field, length) == 0) kb = std::atol(line + length);
    std::fclose(status);
    return kb;
}

// The peak resident memory so far.
inline long peakResidentKb() { return statusKb("VmHWM:"); }

// User plus system time of the whole process so far.
inline double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Seconds since exec, from BENCH_EXEC_NS (CLOCK_REALTIME nanoseconds taken by the runner just
// before exec: the one clock both processes share); 0 without it.
inline double sinceExec() {
    const char* exec = std::getenv("BENCH_EXEC_NS");
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const double nowNs = static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
    return exec ? (nowNs - std::atof(exec)) / 1e9 : 0;
}

// The bare anchor's device: the game's window (640x480, 32 bits, no stencil, no vertical sync,
// OpenGL) opened by Irrlicht alone, its log silenced; nullptr when it cannot be made.
inline irr::IrrlichtDevice* openBareWindow() {
    irr::SIrrlichtCreationParameters params;
    params.DriverType = irr::video::EDT_OPENGL;
    params.WindowSize = irr::core::dimension2du(640, 480);
    params.Bits = 32;
    params.Stencilbuffer = false;
    params.Vsync = false;
    irr::IrrlichtDevice* device = irr::createDeviceEx(params);
    if (device) device->getLogger()->setLogLevel(irr::ELL_NONE);
    return device;
}

inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace bench
