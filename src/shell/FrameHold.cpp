/*
 * The first call reads the request from the environment into a function-local static, and later
 * calls check that same copy. A call gets past the checks only in Play, on the one frame whose
 * number matches; it then makes the marker file and blocks the calling thread, polling until the
 * file is removed or the time runs out. Without VELMOR_TEST_HOOKS the function has an empty body.
 */
#include "shell/FrameHold.h"

#ifdef VELMOR_TEST_HOOKS

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <unistd.h>

namespace vc {

namespace {

constexpr auto longestHold = std::chrono::seconds(60);

struct HoldRequest {
    bool asked = false;
    bool done = false;
    bool fromBoss = false;
    std::uint32_t frame = 0;
    std::string file;
    std::uint32_t bossFrame = 0;  // the game frame the first boss fight began on; 0 before
};

HoldRequest readRequest() {
    HoldRequest r;
    const char* file = std::getenv("VELMOR_FRAME_HOLD_FILE");
    const char* at = std::getenv("VELMOR_FRAME_HOLD_AT");
    if (!file || !*file || !at) return r;
    constexpr const char bossPrefix[] = "boss+";
    if (std::strncmp(at, bossPrefix, sizeof bossPrefix - 1) == 0) {
        r.fromBoss = true;
        at += sizeof bossPrefix - 1;
    }
    char* end = nullptr;
    const unsigned long n = std::strtoul(at, &end, 10);
    // A missing number, or anything after it as in "300x", leaves asked false, so nothing is held.
    if (end == at || *end) return r;
    r.frame = static_cast<std::uint32_t>(n);
    r.file = file;
    r.asked = true;
    return r;
}

} // namespace

void holdAskedFrame(World& world) {
    static HoldRequest request = readRequest();
    if (!request.asked || request.done || world.gameState != GameState::Play) return;
    if (request.fromBoss && request.bossFrame == 0 && world.bossPhase != 0) request.bossFrame = world.gameFrame;
    if (request.fromBoss && request.bossFrame == 0) return;
    // With bossFrame 4200, "boss+300" matches gameFrame 4500, and "boss+0" the very frame the
    // fight is first seen on.
    const std::uint32_t frame = request.fromBoss ? world.gameFrame - request.bossFrame : world.gameFrame;
    if (frame != request.frame) return;
    // Set before the file is opened, so a marker that cannot be made is not tried again.
    request.done = true;
    std::FILE* marker = std::fopen(request.file.c_str(), "w");
    if (!marker) return;
    std::fclose(marker);
    const auto until = std::chrono::steady_clock::now() + longestHold;
    while (::access(request.file.c_str(), F_OK) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

} // namespace vc

#else

namespace vc {
void holdAskedFrame(World&) {}
} // namespace vc

#endif
