// Random games headless, one after another in one run, for many simulated hours: uneven frame
// times with bursts of long frames (a machine that hitches, a laptop that sleeps), random keys,
// pauses and give-ups. Every game must end or keep moving, keep the world sound, and play again
// from its replay to the same score.
//
// VELMOR_SOAK_HOURS sets the simulated hours (20 by default); VELMOR_SOAK_WALL_SECONDS the wall
// time after which no new game starts (60 by default, 0 for none); VELMOR_SOAK_SEED the first seed.
#include "HeadlessGame.h"

#include "persist/GameOverScreen.h"
#include "persist/Replay.h"
#include "persist/ReplayPlayback.h"
#include "persist/ReplayRecorder.h"
#include "shell/MyEventReceiver.h"
#include "stage/GameRules.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>

namespace {

// Game time of unpaused play a stage may take before it counts as stuck: a stage's clock runs
// out in under two minutes, and a boss held by a hull kept full sinks within a few more.
constexpr std::int64_t stageBoundMs = 30LL * 60 * 1000;
// Past this much game time a game is given up with Escape, so every game ends.
constexpr std::int64_t giveUpAfterMs = 3LL * 60 * 60 * 1000;
constexpr int longestFrameMs = 10'000;

double envNumber(const char* name, double fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    return end != text && *end == 0 && value >= 0 ? value : fallback;
}

int countNodes(const irr::scene::ISceneNode* node) {
    int count = 1;
    for (const irr::scene::ISceneNode* child : node->getChildren()) count += countNodes(child);
    return count;
}

bool finite(const irr::core::vector3df& v) { return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z); }
bool finite(float x, float y, float z) { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

// What must hold after every frame; an empty answer when it does.
std::string brokenInvariant(const vc::World& w) {
    std::ostringstream why;
    if (!finite(w.playerPos) || !std::isfinite(w.score) || !std::isfinite(w.health) || !std::isfinite(w.fade))
        why << "player, score, hull or fade not a number; ";
    for (const vc::Bullet& b : w.bullets)
        if (!b.free && !finite(b.x, b.y, b.z)) why << "bullet position not a number; ";
    for (const vc::Pickup& p : w.pickups)
        if (!p.free && !finite(p.x, p.y, p.z)) why << "pickup position not a number; ";
    for (const vc::AIShip& s : w.ships)
        if (!s.free && !finite(s.x, s.y, s.z)) why << "ship position not a number; ";
    if (w.levelCount < 0 || w.levelCount > vc::levelTableSize) why << "level table past its size; ";
    if (w.bossGlowSlot < -1 || w.bossGlowSlot >= vc::explosionPoolSize) why << "glow slot outside the pool; ";
    if (w.stage < 1 || w.stage > vc::stageCount) why << "stage " << int(w.stage) << "; ";
    if (w.fade < 0 || w.fade > 127 || w.bannerFade < 0 || w.bannerFade > 127) why << "fade level outside 0..127; ";
    return why.str();
}

void hold(vctest::HeadlessGame& game, int key, bool down) {
    if (game.receiver().isKeyDown(key) == down) return;
    down ? game.keyDown(key) : game.keyUp(key);
}

// A player who changes its keys at random and plays on an uneven machine. A kept player's hull
// is put back to full before every frame, in the game and in its replay alike, so it lives to see
// every stage and boss.
class SoakPlayer {
public:
    SoakPlayer(unsigned seed, bool kept) : rng(seed), keepHull(kept) {}

    int decide(vctest::HeadlessGame& game) {
        if (--untilChange <= 0) {
            untilChange = pick(3, 90);
            for (int key : {vc::KeyLeft, vc::KeyRight, vc::KeyUp, vc::KeyDown}) hold(game, key, pick(0, 2) == 0);
            hold(game, vc::KeyX, keepHull || pick(0, 1) == 0);
            if (pick(0, 60) == 0) game.tap(vc::KeyC);
        }
        if (game.world().paused && pick(0, 30) == 0) game.tap(vc::KeyC);
        if (burstLeft > 0) {
            --burstLeft;
            return pick(100, longestFrameMs);
        }
        if (pick(0, 800) == 0) burstLeft = pick(1, 4);
        return pick(1, 50);
    }

    void beforeFrame(vc::World& w) const {
        if (keepHull && w.gameState == vc::GameState::Play && w.health > 0) w.health = vc::fullHealth;
    }

    bool wantsToGiveUp() { return pick(0, 400000) == 0; }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }

    std::mt19937 rng;
    bool keepHull;
    int untilChange = 0;
    int burstLeft = 0;
};

struct PlayedGame {
    std::int64_t gameTimeMs = 0;
    std::int32_t score = 0;
    int stage = 0;
    std::vector<std::uint8_t> replay;
};

void releaseAll(vctest::HeadlessGame& game) {
    for (int key : {vc::KeyLeft, vc::KeyRight, vc::KeyUp, vc::KeyDown, vc::KeyX}) hold(game, key, false);
}

// From the menu to the next game's name entry and back to the menu; failures say what broke.
PlayedGame playOneGame(vctest::HeadlessGame& game, vc::ReplayRecorder& recorder, SoakPlayer& player,
                       int sceneNodes) {
    PlayedGame out;
    vc::World& w = game.world();
    for (int i = 0; w.gameState != vc::GameState::Menu || w.fade < 127; ++i) {
        game.frame(16);
        if (i > 10000) {
            ADD_FAILURE() << "the menu never came back";
            return out;
        }
    }
    game.tap(vc::KeyX);
    game.frame(16);
    for (int i = 0; w.gameState != vc::GameState::Play; ++i) {
        game.frame(16);
        if (i > 10000) {
            ADD_FAILURE() << "the menu never handed over to play";
            return out;
        }
    }

    double scoreBefore = w.score;
    int stageBefore = w.stage;
    std::int64_t stageTimeMs = 0;
    std::uint32_t frames = 0;
    bool givingUp = false;
    while (w.gameState == vc::GameState::Play) {
        const int frameMs = player.decide(game);
        if (!givingUp && (out.gameTimeMs > giveUpAfterMs || player.wantsToGiveUp())) givingUp = true;
        if (givingUp && !w.paused) game.tap(vc::KeyEscape);
        player.beforeFrame(w);
        game.frame(frameMs);
        ++frames;
        out.gameTimeMs += frameMs;
        if (!w.paused) stageTimeMs += frameMs;
        if (w.gameState != vc::GameState::Play) break;

        const std::string broken = brokenInvariant(w);
        if (!broken.empty()) {
            ADD_FAILURE() << "frame " << frames << ", stage " << int(w.stage) << ": " << broken;
            return out;
        }
        if (w.score < scoreBefore) {
            ADD_FAILURE() << "the score fell from " << scoreBefore << " to " << w.score << " at frame " << frames;
            return out;
        }
        scoreBefore = w.score;
        if (w.stage != stageBefore) {
            stageBefore = w.stage;
            stageTimeMs = 0;
        }
        if (stageTimeMs > stageBoundMs) {
            ADD_FAILURE() << "stage " << int(w.stage) << " has not ended after " << stageTimeMs / 1000
                          << " s of play (fade " << w.fade << ", banner " << w.bannerFade << ", shown "
                          << w.bannerShown << ", advance " << w.stageAdvance << ", boss phase " << int(w.bossPhase)
                          << ")";
            return out;
        }
        if (frames % 512 == 0 && countNodes(w.smgr->getRootSceneNode()) != sceneNodes) {
            ADD_FAILURE() << "the scene has " << countNodes(w.smgr->getRootSceneNode()) << " nodes, not "
                          << sceneNodes;
            return out;
        }
    }
    releaseAll(game);
    // A won game's ending runs on its own clock, long frames and all, up to the name entry.
    for (int i = 0; w.gameState == vc::GameState::Victory; ++i) {
        const int frameMs = player.decide(game);
        releaseAll(game);
        game.frame(frameMs);
        if (i > 100000) {
            ADD_FAILURE() << "the ending never reached the name entry";
            return out;
        }
    }
    if (w.gameState != vc::GameState::GameOver) {
        ADD_FAILURE() << "play ended in state " << int(w.gameState);
        return out;
    }
    releaseAll(game);
    out.score = vc::wholeScore(w.score);
    out.stage = w.lastGameStage;

    std::strcpy(w.playerName, "soak");
    w.nameCursor = vc::okCell;
    game.tap(vc::KeyX);
    game.frame(16);
    if (w.gameState != vc::GameState::Menu) ADD_FAILURE() << "the name entry did not return to the menu";
    out.replay = recorder.lastReplayBytes();
    return out;
}

void expectReplayAgrees(const PlayedGame& played, const SoakPlayer& player) {
    ASSERT_FALSE(played.replay.empty()) << "the game was not recorded";
    vc::Replay replay;
    std::string reason;
    ASSERT_TRUE(vc::decodeReplay(played.replay.data(), played.replay.size(), replay, reason)) << reason;
    vc::ReplayHooks hooks;
    hooks.beforeFrame = [&player](vc::World& w, std::uint32_t) { player.beforeFrame(w); };
    vc::ReplayLimits limits;
    limits.maxPlayTimeMs = giveUpAfterMs * 2; // a soak game may run longer than a player's
    const vc::ReplayOutcome outcome = vc::replayHeadless(replay, limits, hooks);
    EXPECT_TRUE(outcome.matched) << outcome.reason;
    EXPECT_EQ(outcome.score, played.score);
}

TEST(Soak, RandomGamesForHoursEndOrMoveOnAndPlayAgainFromTheirReplays) {
    const double hours = envNumber("VELMOR_SOAK_HOURS", 20);
    const double wallSeconds = envNumber("VELMOR_SOAK_WALL_SECONDS", 60);
    unsigned seed = static_cast<unsigned>(envNumber("VELMOR_SOAK_SEED", 1));

    vctest::HeadlessGame game{vctest::GameStart{}};
    vc::ReplayRecorder recorder;
    game.world().replayRecorder = &recorder;
    const int sceneNodes = countNodes(game.world().smgr->getRootSceneNode());

    const auto wallStart = std::chrono::steady_clock::now();
    double simulatedMs = 0;
    int games = 0, keptGames = 0, deepestStage = 0;
    while (simulatedMs < hours * 3600e3) {
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        if (wallSeconds > 0 && wall > wallSeconds) break;
        const bool kept = seed % 2 == 0;
        SCOPED_TRACE("game " + std::to_string(games + 1) + ", seed " + std::to_string(seed) +
                     (kept ? ", hull kept full" : ""));
        SoakPlayer player(seed, kept);
        const PlayedGame played = playOneGame(game, recorder, player, sceneNodes);
        if (::testing::Test::HasFailure()) break;
        expectReplayAgrees(played, player);
        if (::testing::Test::HasFailure()) break;
        simulatedMs += static_cast<double>(played.gameTimeMs);
        ++games;
        keptGames += kept;
        deepestStage = std::max(deepestStage, played.stage);
        ++seed;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::printf("soak: %.2f simulated hours in %d games (%d with the hull kept full, deepest stage %d), "
                "%.1f s of wall time\n",
                simulatedMs / 3600e3, games, keptGames, deepestStage, wall);
    EXPECT_GT(games, 0);
}

} // namespace
