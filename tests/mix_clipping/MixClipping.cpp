// How much of the mix hits full scale in the heaviest moments of play: the real game, headless,
// with its real SDL2_mixer sound layer on SDL's disk driver, which writes the mix to a file at the
// pace of a sound card.
//
// The battleship's fight is run ahead in silence until the fighter waves are coming; then, with
// the boss music up, power time held and the fire held, frames of 16 ms of game time are run as
// fast as the mix is written (the file's growth is the clock), and the boss is destroyed in the
// middle, so its sinking and its last blast are in the capture too. The share of samples at full
// scale is counted over every 10 s stretch of the capture, and the worst stretch must stay under
// the threshold; so must the samples the mixer itself cut off before its limiter saw them.
//
// Usage: velmor-mix-clipping [SECONDS]
// Prints the shares; exits 1 when the worst 10 s have too many samples at full scale.
#include "TempDir.h"

#include "bosses/StageProgress.h"
#include "shell/LaterAssets.h"
#include "shell/MainLoop.h"
#include "shell/MixLimiter.h"
#include "shell/MyEventReceiver.h"
#include "shell/Startup.h"
#include "stage/LevelFile.h"
#include "stage/StageScene.h"
#include "stage/StageStart.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// At most this share of the samples of any 10 s may be at full scale.
constexpr double mostAtFullScale = 0.0001;

constexpr int frameMs = 16;
constexpr int aheadMs = 12000;
constexpr int wearDownAfterMs = 8000;
constexpr double lastHit = 0.05;
constexpr int sampleRate = 44100;
constexpr int channels = 2;
constexpr int bytesPerSecond = sampleRate * channels * 2;
constexpr int stretchSeconds = 10;

long fileSize(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

} // namespace

int main(int argc, char** argv) {
    const int heavySeconds = argc > 1 ? std::atoi(argv[1]) : 16;
    if (heavySeconds < stretchSeconds) return 2;
    vctest::TempDir scratch;
    const std::string capture = scratch.file("mix.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
    if (chdir(VELMOR_GAME_DIR) != 0) return 2;

    vc::StartupOptions options;
    options.drivers = {irr::video::EDT_NULL};
    vc::Game game(options);
    std::istringstream console("n\n");
    std::ostringstream out;
    if (!game.start(console, out)) {
        std::puts("the game did not start (no SDL2_mixer?)");
        return 2;
    }
    vc::World& w = game.world();
    vc::finishLoading(w);
    w.musicOn = true;
    w.soundOn = false;
    w.gameState = vc::GameState::Play;
    w.fade = vc::fadeFull;
    vc::startPlay(w);
    vc::showStageScene(w, 1);
    w.stage = 1;
    vc::loadLevel(w, 1);
    w.fade = 0;
    w.bannerShown = true;
    w.progress = vc::bossMark - 0.001;
    w.device->postEventFromUser(vc::keyEvent(vc::KeyX, true));

    auto frame = [&] {
        w.health = vc::fullHealth;
        w.powerTime = 100;
        w.frameTime = frameMs;
        vc::runGameStateLogic(w);
    };
    for (int spent = 0; spent < aheadMs; spent += frameMs) frame();

    // From here on the capture counts, and every frame waits for the mix to catch up with it.
    w.soundOn = true;
    const long from = fileSize(capture);
    const std::uint64_t cutBefore = vc::busSaturatedSamples();
    const auto started = std::chrono::steady_clock::now();
    for (int spent = 0; spent < heavySeconds * 1000; spent += frameMs) {
        if (spent >= wearDownAfterMs && w.bossHealth > lastHit) w.bossHealth = lastHit;
        frame();
        const long due = from + static_cast<long>(spent + frameMs) * bytesPerSecond / 1000;
        while (fileSize(capture) < due && std::chrono::steady_clock::now() - started < std::chrono::seconds(4 * heavySeconds))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const bool sank = w.bossPhase == 6;
    const std::uint64_t cutOnBus = vc::busSaturatedSamples() - cutBefore;

    std::ifstream in(capture, std::ios::binary);
    in.seekg(from);
    std::vector<std::int16_t> samples;
    samples.assign(static_cast<size_t>(std::max(0L, fileSize(capture) - from) / 2), 0);
    in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
    samples.resize(static_cast<size_t>(in.gcount() / 2));

    const size_t stretch = static_cast<size_t>(stretchSeconds) * sampleRate * channels;
    if (samples.size() < stretch) {
        std::printf("only %zu samples captured\n", samples.size());
        return 2;
    }
    std::vector<std::uint32_t> fullBefore(samples.size() + 1, 0);
    std::int32_t peak = 0;
    double sumSquares = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const std::int32_t s = samples[i];
        const bool full = s >= 32767 || s <= -32767;
        fullBefore[i + 1] = fullBefore[i] + (full ? 1 : 0);
        peak = std::max(peak, s < 0 ? -s : s);
        sumSquares += static_cast<double>(s) * s;
    }
    double worst = 0;
    const size_t step = static_cast<size_t>(sampleRate / 2) * channels;
    for (size_t start = 0; start + stretch <= samples.size(); start += step)
        worst = std::max(worst, static_cast<double>(fullBefore[start + stretch] - fullBefore[start]) / stretch);
    const double whole = static_cast<double>(fullBefore.back()) / static_cast<double>(samples.size());
    std::printf("captured %.1f s of the heaviest fire, the boss %s\n",
                static_cast<double>(samples.size()) / (sampleRate * channels), sank ? "sunk in it" : "not sunk");
    std::printf("samples at full scale: %.4f %% of all, %.4f %% in the worst 10 s (at most %.4f %%)\n", 100 * whole,
                100 * worst, 100 * mostAtFullScale);
    // The limiter hides what the mixer cut before it: those samples must be as rare.
    const double cutShare = static_cast<double>(cutOnBus) / static_cast<double>(samples.size());
    std::printf("cut on the mix bus before the limiter: %.4f %% of all\n", 100 * cutShare);
    std::printf("peak %d, RMS %.0f\n", peak, std::sqrt(sumSquares / static_cast<double>(samples.size())));
    return worst <= mostAtFullScale && cutShare <= mostAtFullScale && sank ? 0 : 1;
}
