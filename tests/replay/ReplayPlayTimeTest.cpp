// Replays count play, not frames: a game's play time and its replay's are one sum, a frame of any
// length the game can take is recorded and read back, and a whole game played at 1,000 frames a
// second verifies.
#include "ReplayToolRun.h"
#include "ShortRecordedGame.h"

#include "persist/BuildIdentity.h"
#include "persist/ReplayPlayback.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <string>

namespace {

using FrameTimes = std::function<int(int frame)>;

struct PlayedGame {
    std::vector<std::uint8_t> bytes;
    std::int32_t playTime = 0;  // the game's own, when its game over came
    std::int32_t score = 0;
};

// From the menu into stage 1, then `flight` while in Play, Escape, and on to the name entry; every
// frame's time from `times`, counted over the whole run, so the hand-over from the menu and the
// game-over frame fall on times of their own.
PlayedGame playGame(const FrameTimes& times, const std::function<void(vctest::HeadlessGame&, int frame)>& flight,
                    int flightFrames) {
    vctest::HeadlessGame game{vctest::GameStart{}};
    vc::ReplayRecorder recorder;
    vc::World& w = game.world();
    w.replayRecorder = &recorder;
    int n = 0;
    while (w.gameState != vc::GameState::Menu || w.fade < 127) game.frame(16);
    game.tap(vc::KeyX);
    game.frame(16);
    while (w.gameState != vc::GameState::Play) game.frame(times(n++));
    game.keyDown(vc::KeyX);
    for (int i = 0; i < flightFrames && w.gameState == vc::GameState::Play; ++i) {
        flight(game, i);
        game.frame(times(n++));
    }
    if (w.paused) game.tap(vc::KeyC);
    game.tap(vc::KeyEscape);
    for (int i = 0; i < 2'000'000 && w.gameState != vc::GameState::GameOver; ++i) game.frame(times(n++));
    game.keyUp(vc::KeyX);
    EXPECT_EQ(w.gameState, vc::GameState::GameOver);
    PlayedGame out;
    out.playTime = w.playTime;
    out.score = vc::wholeScore(w.score);
    std::strcpy(w.playerName, "pilot");
    recorder.saveGame(w);
    out.bytes = recorder.lastReplayBytes();
    EXPECT_FALSE(out.bytes.empty()) << "not kept";
    return out;
}

void weave(vctest::HeadlessGame& game, int frame) {
    if (frame % 150 == 0) game.keyDown(vc::KeyLeft);
    if (frame % 150 == 75) game.keyUp(vc::KeyLeft);
}

vc::Replay decoded(const std::vector<std::uint8_t>& bytes) {
    vc::Replay replay;
    std::string reason;
    EXPECT_TRUE(vc::decodeReplay(bytes.data(), bytes.size(), replay, reason)) << reason;
    return replay;
}

std::string saved(const vctest::TempDir& dir, const std::vector<std::uint8_t>& bytes) {
    const std::string path = dir.file("game.vcreplay");
    vctest::writeFileBytes(path, std::string(bytes.begin(), bytes.end()));
    return "'" + path + "'";
}

std::string seconds(std::int64_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(ms) / 1000.0);
    return text;
}

TEST(ReplayPlayTime, TheGamesPlayTimeIsTheOneItsReplayReports) {
    vctest::GameWorkingDir gameFolder;  // the levels and meshes the replays load
    const struct {
        const char* what;
        FrameTimes times;
    } cases[] = {
        {"steady frames", [](int) { return 16; }},
        {"uneven frames", [](int n) { return 5 + (n * 7) % 31; }},
        {"first and last frames far from the rest", [](int n) { return n == 0 ? 90 : 16 + n % 2; }},
        {"1,000 frames a second", [](int n) { return n % 5 == 0 ? 0 : n % 5 == 4 ? 2 : 1; }},
    };
    vctest::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vc::clearRandomQueueForTest();
        vc::seedRandom(404);
        const PlayedGame game = playGame(c.times, weave, 400);
        const vc::Replay replay = decoded(game.bytes);
        std::int64_t recorded = 0;
        for (const vc::ReplayFrame& f : replay.frames) recorded += f.frameTime;
        EXPECT_EQ(recorded, game.playTime);
        const vc::ReplayOutcome outcome = vc::replayHeadless(replay, vc::ReplayLimits{});
        EXPECT_TRUE(outcome.matched) << outcome.reason;
        EXPECT_EQ(outcome.playTimeMs, game.playTime);
        vctest::ToolRun run = vctest::runTool(saved(dir, game.bytes));
        EXPECT_EQ(run.lines["playtime"], seconds(game.playTime)) << run.out;
    }
}

// A game stopped (Ctrl+Z) for longer than an hour, while paused or in flight, and resumed: its
// replay holds that frame as the logic took it, reads back and plays again to the same end.
TEST(ReplayPlayTime, AFrameOfAnyLengthIsRecordedAndReadBack) {
    vctest::GameWorkingDir gameFolder;
    const std::int32_t hourMs = 3'600'000;
    const struct {
        const char* what;
        std::int32_t stall;
        bool paused;
    } cases[] = {
        {"an hour and a minute, paused", hourMs + 60'000, true},
        {"a day, in flight", 24 * hourMs, false},
        {"the longest frame the main loop gives", std::numeric_limits<std::int32_t>::max(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vc::clearRandomQueueForTest();
        vc::seedRandom(505);
        bool stallNext = false;
        const auto times = [&](int) {
            const bool stall = stallNext;
            stallNext = false;
            return stall ? c.stall : 16;
        };
        const PlayedGame game = playGame(
            times,
            [&](vctest::HeadlessGame& g, int i) {
                if (i == 200 && c.paused) g.tap(vc::KeyC);
                stallNext = i == 202;
                if (i == 204 && c.paused) g.tap(vc::KeyC);
            },
            300);
        const vc::Replay replay = decoded(game.bytes);
        int stalls = 0;
        for (const vc::ReplayFrame& f : replay.frames) stalls += f.frameTime == c.stall;
        EXPECT_EQ(stalls, 1);
        vc::ReplayLimits limits;
        limits.maxPlayTimeMs = std::numeric_limits<std::int64_t>::max();
        const vc::ReplayOutcome outcome = vc::replayHeadless(replay, limits);
        EXPECT_TRUE(outcome.matched) << outcome.reason;
        EXPECT_EQ(outcome.score, game.score);
    }
}

// Frame times of a machine drawing about 1,000 frames a second: whole milliseconds, mostly 1,
// now and then 0 or 2.
int thousandPerSecond(std::mt19937& random) {
    const unsigned roll = random() % 10;
    return roll < 2 ? 0 : roll < 8 ? 1 : 2;
}

// More frames than the tool's and the service's frame limits of old (600,000 and 432,000): nine
// minutes paused, as a player who left the game for a coffee with the frame cap off, between
// flying and giving up.
TEST(ReplayPlayTime, AWholeGameAtAThousandFramesASecondVerifies) {
    vctest::GameWorkingDir gameFolder;
    vc::clearRandomQueueForTest();
    vc::seedRandom(606);
    std::mt19937 random(606);
    const int flightFrames = 60'000 + 540'000 + 20'000;
    const PlayedGame game = playGame([&](int) { return thousandPerSecond(random); },
                                     [](vctest::HeadlessGame& g, int i) {
                                         weave(g, i);
                                         if (i == 60'000 || i == 600'000) g.tap(vc::KeyC);
                                     },
                                     flightFrames);
    const vc::Replay replay = decoded(game.bytes);
    EXPECT_GT(replay.frames.size(), 600'000u);
    vctest::TempDir dir;
    vctest::ToolRun run = vctest::runTool("--verify " + saved(dir, game.bytes));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.lines["verdict"], "verified") << run.out;
    EXPECT_EQ(run.lines["frames"], std::to_string(replay.frames.size()));
    EXPECT_EQ(run.lines["playtime"], seconds(game.playTime));
    std::printf("%zu frames, %s s of play, a replay of %zu bytes\n", replay.frames.size(),
                seconds(game.playTime).c_str(), game.bytes.size());
}

} // namespace
