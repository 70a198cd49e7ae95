// The whole five-stage game simulated headless on the NULL device, as a player wins it: started
// from the menu, fire held all the way, the hull kept full, through the three bosses into the
// game-over screen, in 16 ms frames. Reported as a multiple of real time (game time / wall time).
#include "HeadlessGame.h"

#include "math/MathLib.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int frameMs = 16;
constexpr int gameTimeLimitMs = 40 * 60 * 1000;

void BM_WholeGame(benchmark::State& state) {
    double gameSeconds = 0, wallSeconds = 0;
    int won = 0;
    for (auto _ : state) {
        vc::clearRandomQueueForTest();
        vc::seedRandom(2024);
        vctest::HeadlessGame game{vctest::GameStart{}};
        vc::World& w = game.world();
        const auto start = std::chrono::steady_clock::now();
        game.frames(130, frameMs);
        game.tap(vc::KeyX);
        game.frame(frameMs);
        game.keyDown(vc::KeyX);
        int spent = 131 * frameMs;
        while (w.gameState != vc::GameState::GameOver && spent < gameTimeLimitMs) {
            w.health = 100;
            game.frame(frameMs);
            spent += frameMs;
        }
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        gameSeconds += spent / 1000.0;
        won += w.statBeatenGame == 1 ? 1 : 0;
    }
    state.counters["game_s"] = gameSeconds / static_cast<double>(state.iterations());
    state.counters["x_real_time"] = gameSeconds / wallSeconds;
    state.counters["won"] = won;
}

BENCHMARK(BM_WholeGame)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
