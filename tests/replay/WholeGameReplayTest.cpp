// Whole games recorded by the game's own frame, played again headless: the world agrees frame by
// frame and the replay ends on the recorded score. One player wanders at random with uneven frame
// times and pauses; one fights the first boss, dodging, until its ship goes down; one wins all
// five stages.
#include "HeadlessGame.h"
#include "WorldFingerprint.h"

#include "persist/GameOverScreen.h"
#include "persist/ReplayPlayback.h"
#include "persist/ReplayRecorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Past this much game time the player gives up with Escape, so every game ends.
constexpr int gameTimeLimitMs = 40 * 60 * 1000;

struct RecordedGame {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint64_t> prints;  // after each recorded frame
    std::int32_t score = 0;
    int lastStage = 0;
    int bossesSeen = 0;
    bool died = false;
};

void hold(vctest::HeadlessGame& game, int key, bool down) {
    if (game.receiver().isKeyDown(key) == down) return;
    down ? game.keyDown(key) : game.keyUp(key);
}

// Decides the keys before each frame and returns the frame's time.
class Player {
public:
    virtual ~Player() = default;
    virtual int decide(vctest::HeadlessGame& game) = 0;
    // Something done to the world before each frame, the same in the recording and the replay.
    virtual void beforeFrame(vc::World&) {}
};

// Changes its held keys every few frames, pauses now and then, and runs at an uneven rate.
class RandomPlayer : public Player {
public:
    explicit RandomPlayer(unsigned seed) : rng(seed) {}
    int decide(vctest::HeadlessGame& game) override {
        if (--untilChange <= 0) {
            untilChange = std::uniform_int_distribution<int>(5, 60)(rng);
            for (int key : {vc::KeyLeft, vc::KeyRight, vc::KeyUp, vc::KeyDown, vc::KeyX})
                hold(game, key, std::uniform_int_distribution<int>(0, 2)(rng) == 0);
            if (std::uniform_int_distribution<int>(0, 40)(rng) == 0) game.tap(vc::KeyC);
        }
        if (game.world().paused && std::uniform_int_distribution<int>(0, 20)(rng) == 0) game.tap(vc::KeyC);
        return std::uniform_int_distribution<int>(8, 40)(rng);
    }

private:
    std::mt19937 rng;
    int untilChange = 0;
};

// Fires all the time and slides away from the nearest enemy shot coming at the ship.
class DodgingPlayer : public Player {
public:
    int decide(vctest::HeadlessGame& game) override {
        const vc::World& w = game.world();
        hold(game, vc::KeyX, true);
        const vc::Bullet* threat = nullptr;
        float nearest = 1e9f;
        for (const vc::Bullet& b : w.bullets) {
            if (b.free || (b.kind != vc::EnemyShot && b.kind != vc::HeavyShot)) continue;
            const float dz = w.playerPos.Z - b.z, dx = b.x - w.playerPos.X;
            if (dz < -1 || dz > 12 || dx * dx > 9) continue;
            if (dz < nearest) nearest = dz, threat = &b;
        }
        const bool goLeft = threat && (threat->x <= w.playerPos.X ? w.playerPos.X < 5 : w.playerPos.X < -5);
        hold(game, vc::KeyLeft, goLeft);
        hold(game, vc::KeyRight, threat && !goLeft);
        return 16 + (++frame % 3 == 0);
    }

private:
    int frame = 0;
};

// The winner of the whole-game test: fire held, the hull kept full before every frame. The same
// repair is done before every replayed frame, so the two runs see the same world. Its frame times
// wobble like a real machine's, which is what a replay's size mostly pays for.
class WinningPlayer : public Player {
public:
    int decide(vctest::HeadlessGame& game) override {
        hold(game, vc::KeyX, true);
        return std::uniform_int_distribution<int>(15, 18)(rng);
    }
    void beforeFrame(vc::World& w) override {
        if (w.gameState == vc::GameState::Play) w.health = 100;
    }

private:
    std::mt19937 rng{5};
};

// Plays one game from the menu to the name entry with the recorder on, and confirms a name.
RecordedGame recordGame(vctest::HeadlessGame& game, vc::ReplayRecorder& recorder, Player& player) {
    RecordedGame out;
    vc::World& w = game.world();
    while (w.gameState != vc::GameState::Menu || w.fade < 127) game.frame(16);
    game.tap(vc::KeyX);
    game.frame(16);
    while (w.gameState != vc::GameState::Play) game.frame(16);

    int spent = 0;
    std::uint8_t bossPhaseBefore = 0;
    while (w.gameState != vc::GameState::GameOver) {
        const int frameMs = player.decide(game);
        if (spent > gameTimeLimitMs) game.tap(vc::KeyEscape);
        player.beforeFrame(w);
        const std::uint32_t before = recorder.recordedFrames();
        game.frame(frameMs);
        spent += frameMs;
        if (recorder.recordedFrames() != before) out.prints.push_back(vctest::worldFingerprint(w));
        if (w.health <= 0) out.died = true;
        if (w.bossPhase != 0 && bossPhaseBefore == 0) ++out.bossesSeen;
        bossPhaseBefore = w.bossPhase;
    }
    for (int key : {vc::KeyLeft, vc::KeyRight, vc::KeyUp, vc::KeyDown, vc::KeyX}) hold(game, key, false);
    out.score = vc::wholeScore(w.score);
    out.lastStage = w.lastGameStage;

    std::strcpy(w.playerName, "pilot");
    w.nameCursor = vc::okCell;
    game.tap(vc::KeyX);
    game.frame(16);
    EXPECT_EQ(w.gameState, vc::GameState::Menu);
    out.bytes = recorder.lastReplayBytes();
    return out;
}

// Plays the bytes again and compares every frame's world with the recording's.
void expectSameGame(const RecordedGame& recorded, Player& player) {
    vc::Replay replay;
    std::string reason;
    ASSERT_TRUE(vc::decodeReplay(recorded.bytes.data(), recorded.bytes.size(), replay, reason)) << reason;
    EXPECT_EQ(replay.frames.size(), recorded.prints.size());
    EXPECT_EQ(replay.score, recorded.score);
    EXPECT_EQ(static_cast<int>(replay.stage), recorded.lastStage);

    std::uint32_t firstDifference = UINT32_MAX;
    vc::ReplayHooks hooks;
    hooks.beforeFrame = [&](vc::World& w, std::uint32_t) { player.beforeFrame(w); };
    hooks.afterFrame = [&](const vc::World& w, std::uint32_t frame) {
        if (firstDifference != UINT32_MAX || frame >= recorded.prints.size()) return;
        if (vctest::worldFingerprint(w) != recorded.prints[frame]) firstDifference = frame;
    };
    const auto wallStart = std::chrono::steady_clock::now();
    const vc::ReplayOutcome outcome = vc::replayHeadless(replay, vc::ReplayLimits{}, hooks);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    EXPECT_EQ(firstDifference, UINT32_MAX) << "the worlds part at frame " << firstDifference << " of "
                                           << recorded.prints.size();
    EXPECT_TRUE(outcome.matched) << outcome.reason;
    EXPECT_EQ(outcome.score, recorded.score);
    EXPECT_EQ(outcome.frames, recorded.prints.size());
    std::printf("%zu frames, stage %d, %d boss fights, score %d: replay of %zu bytes, re-played in %.2f s\n",
                recorded.prints.size(), recorded.lastStage, recorded.bossesSeen, recorded.score,
                recorded.bytes.size(), seconds);
}

TEST(WholeGameReplay, RandomPlayersGamesPlayAgainFrameForFrame) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        vc::clearRandomQueueForTest();
        vc::seedRandom(seed * 7919);
        vctest::HeadlessGame game{vctest::GameStart{}};
        vc::ReplayRecorder recorder;
        game.world().replayRecorder = &recorder;
        RandomPlayer player(seed);
        const RecordedGame recorded = recordGame(game, recorder, player);
        EXPECT_TRUE(recorded.died);
        expectSameGame(recorded, player);
    }
}

// Two games in one run: the second starts from the world the first one left, and its replay,
// played in a fresh world, must still agree.
TEST(WholeGameReplay, BossFightsAndDeathsPlayAgainFrameForFrameAlsoInTheSecondGameOfARun) {
    vc::clearRandomQueueForTest();
    vc::seedRandom(2024);
    vctest::HeadlessGame game{vctest::GameStart{}};
    vc::ReplayRecorder recorder;
    game.world().replayRecorder = &recorder;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        DodgingPlayer player;
        const RecordedGame recorded = recordGame(game, recorder, player);
        EXPECT_TRUE(recorded.died);
        EXPECT_GE(recorded.bossesSeen, 1);
        expectSameGame(recorded, player);
    }
}

TEST(WholeGameReplay, AWonFiveStageGamePlaysAgainFrameForFrame) {
    vc::clearRandomQueueForTest();
    vc::seedRandom(99);
    vctest::HeadlessGame game{vctest::GameStart{}};
    vc::ReplayRecorder recorder;
    game.world().replayRecorder = &recorder;
    WinningPlayer player;
    const RecordedGame recorded = recordGame(game, recorder, player);
    EXPECT_EQ(recorded.lastStage, 5);
    EXPECT_EQ(recorded.bossesSeen, 3);
    EXPECT_EQ(game.world().statBeatenGame, 1);
    expectSameGame(recorded, player);
}

} // namespace
