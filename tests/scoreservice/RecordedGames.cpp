#include "RecordedGames.h"

#include "HeadlessGame.h"

#include "math/MathLib.h"
#include "persist/ReplayRecorder.h"

#include <cstring>
#include <random>
#include <stdexcept>

namespace vc::testing {
namespace {

constexpr int frameMs = 16;
constexpr int maxFrames = 200000;

} // namespace

std::vector<std::uint8_t> recordedGame(const std::string& name, std::uint32_t seed, Flight flight) {
    clearRandomQueueForTest();
    seedRandom(seed);
    vctest::HeadlessGame game{vctest::GameStart{}};
    ReplayRecorder recorder;
    World& w = game.world();
    w.replayRecorder = &recorder;

    // The menu fades in, X starts a game, and the menu fades out into stage 1.
    game.frames(130, frameMs);
    game.tap(KeyX);
    game.frame(frameMs);
    for (int i = 0; i < maxFrames && w.gameState != GameState::Play; ++i) game.frame(frameMs);
    if (flight == Flight::GivesUp) {
        game.keyDown(KeyX);
        game.keyDown(KeyLeft);
        game.frames(200, frameMs);
        game.keyUp(KeyLeft);
        game.frames(100, frameMs + 1);
        game.tap(KeyEscape);
    } else if (flight == Flight::ThousandFramesASecond) {
        std::mt19937 random(seed);
        const auto fast = [&] {
            const unsigned roll = random() % 10;
            return roll < 2 ? 0 : roll < 8 ? 1 : 2;
        };
        game.keyDown(KeyX);
        for (int i = 0; i < 60'000; ++i) game.frame(fast());
        game.tap(KeyC);
        for (int i = 0; i < 540'000; ++i) game.frame(fast());
        game.tap(KeyC);
        for (int i = 0; i < 20'000 && w.gameState == GameState::Play; ++i) game.frame(fast());
        game.tap(KeyEscape);
    } else {
        std::mt19937 random(seed);
        const int keys[] = {KeyLeft, KeyUp, KeyRight, KeyDown, KeyX, KeyC};
        bool held[6] = {};
        for (int i = 0; i < maxFrames && w.gameState == GameState::Play; ++i) {
            if (i % 12 == 0) {
                const std::size_t k = random() % 6;
                held[k] = !held[k];
                held[k] ? game.keyDown(keys[k]) : game.keyUp(keys[k]);
            }
            game.frame(frameMs + static_cast<int>(random() % 3));
        }
        for (std::size_t k = 0; k < 6; ++k)
            if (held[k]) game.keyUp(keys[k]);
        game.tap(KeyEscape);
    }
    for (int i = 0; i < maxFrames && w.gameState != GameState::GameOver; ++i) game.frame(frameMs);
    if (w.gameState != GameState::GameOver) throw std::runtime_error("the recorded game did not end");
    game.keyUp(KeyX);
    std::strncpy(w.playerName, name.c_str(), sizeof w.playerName - 1);
    recorder.saveGame(w);
    if (recorder.lastReplayBytes().empty()) throw std::runtime_error("the game was not recorded");
    return recorder.lastReplayBytes();
}

Replay decoded(const std::vector<std::uint8_t>& bytes) {
    Replay replay;
    std::string reason;
    if (!decodeReplay(bytes.data(), bytes.size(), replay, reason)) throw std::runtime_error("replay: " + reason);
    return replay;
}

std::vector<std::uint8_t> reencoded(const std::vector<std::uint8_t>& bytes, const std::function<void(Replay&)>& edit) {
    Replay replay = decoded(bytes);
    edit(replay);
    return encodeReplay(replay);
}

} // namespace vc::testing
