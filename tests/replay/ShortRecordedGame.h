#pragma once
// A short real game for the replay tests: from the menu into stage 1, some flying and firing,
// then Escape; the ship goes down, the game ends and the name "tester" is confirmed.
#include "HeadlessGame.h"

#include "math/MathLib.h"
#include "persist/GameOverScreen.h"
#include "persist/ReplayRecorder.h"

#include <cstring>
#include <vector>

namespace vctest {

struct ShortGame {
    std::vector<std::uint8_t> bytes;  // the recorder's bytes after the name entry
    std::int32_t score = 0;
};

inline ShortGame playShortRecordedGame(HeadlessGame& game, vc::ReplayRecorder& recorder) {
    constexpr int frameMs = 16;
    vc::World& w = game.world();
    w.replayRecorder = &recorder;
    game.frames(130, frameMs);
    game.tap(vc::KeyX);
    game.frame(frameMs);
    while (w.gameState != vc::GameState::Play) game.frame(frameMs);
    game.keyDown(vc::KeyX);
    game.keyDown(vc::KeyLeft);
    game.frames(200, frameMs);
    game.keyUp(vc::KeyLeft);
    game.frames(100, 17);
    game.tap(vc::KeyEscape);
    for (int i = 0; i < 2000 && w.gameState != vc::GameState::GameOver; ++i) game.frame(frameMs);
    game.keyUp(vc::KeyX);
    ShortGame out;
    out.score = vc::wholeScore(w.score);
    std::strcpy(w.playerName, "tester");
    w.nameCursor = vc::okCell;
    game.tap(vc::KeyX);
    game.frame(frameMs);
    out.bytes = recorder.lastReplayBytes();
    return out;
}

} // namespace vctest
