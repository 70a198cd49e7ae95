// A whole game as a player wins it: started from the menu, the fire held all the way, the hull
// kept full, through all five stages and their three bosses, then the ending (the victory screen
// and the credits), the name entry, and back in the menu with the game saved.
#include "HeadlessGame.h"

#include "math/MathLib.h"
#include "persist/GameOverScreen.h"
#include "persist/ReplayPlayback.h"
#include "persist/ReplayRecorder.h"
#include "persist/SaveFiles.h"
#include "screens/VictorySequence.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int frameMs = 16;
// Far more than a won game needs (about 15 minutes of play), so a boss that cannot be beaten
// fails the test instead of hanging it.
constexpr int gameTimeLimitMs = 40 * 60 * 1000;

std::wstring textOf(const vc::ScreenTextList& texts, int i) { return i < texts.size() ? texts[i].text : L""; }

TEST(WholeGame, WonFromTheMenuThroughFiveStagesTheEndingAndTheNameEntryBackToTheMenu) {
    // Nothing listens there: the submission fails at once.
    setenv("VELMOR_SCORE_SERVICE", "127.0.0.1:1", 1);
    vc::clearRandomQueueForTest();
    vc::seedRandom(2024);
    vctest::HeadlessGame game{vctest::GameStart{}};
    vc::World& w = game.world();
    vc::ReplayRecorder recorder;
    w.replayRecorder = &recorder;
    const auto wallStart = std::chrono::steady_clock::now();

    game.frames(130, frameMs); // the menu fades in
    game.tap(vc::KeyX);        // start
    game.frame(frameMs);
    game.keyDown(vc::KeyX);    // and keep firing

    bool bossDestroyed[vc::stageCount + 1] = {};
    int stagesEntered = 0;
    std::uint8_t lastStage = 0;
    int spent = 0;
    while ((w.gameState == vc::GameState::Play || w.gameState == vc::GameState::Menu) && spent < gameTimeLimitMs) {
        w.health = 100;
        game.frame(frameMs);
        spent += frameMs;
        if (w.gameState == vc::GameState::Play && w.stage != lastStage) {
            lastStage = w.stage;
            ++stagesEntered;
        }
        if (w.bossPhase == 6) bossDestroyed[w.stage] = true;
    }

    ASSERT_EQ(w.gameState, vc::GameState::Victory) << "after " << spent / 1000 << " s on stage " << int(lastStage);
    EXPECT_EQ(stagesEntered, 5);
    EXPECT_EQ(lastStage, 5);
    for (int stage : {1, 3, 5}) {
        SCOPED_TRACE(stage);
        EXPECT_TRUE(bossDestroyed[stage]);
    }
    EXPECT_EQ(w.statBeatenGame, 1);
    const int score = vc::wholeScore(w.score);
    const int kills = w.statShipsDestroyed;
    const int playTime = w.playTime;
    EXPECT_GT(kills, 100);

    // The victory screen with the game's figures.
    game.frame(frameMs);
    vc::ScreenTextList texts;
    vc::layoutVictory(w, texts);
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(textOf(texts, 0), std::to_wstring(score));
    EXPECT_EQ(textOf(texts, 1), std::to_wstring(kills));
    wchar_t clock[16];
    std::swprintf(clock, 16, L"%d:%02d", playTime / 1000 / 60, playTime / 1000 % 60);
    EXPECT_EQ(textOf(texts, 2), clock);
    EXPECT_EQ(textOf(texts, 3), L"1");
    EXPECT_NE(w.ending.victoryPicture, nullptr);
    EXPECT_NE(w.ending.creditsPicture, nullptr);

    // The fire still held from the fight skips nothing; a fresh press goes on to the credits.
    game.frames(150, frameMs);
    EXPECT_EQ(w.ending.part, vc::VictoryShown);
    game.keyUp(vc::KeyX);
    game.frame(frameMs);
    game.tap(vc::KeyX);
    game.frame(frameMs);
    EXPECT_EQ(w.ending.part, vc::VictoryLeaving);
    game.frames(60, frameMs);
    ASSERT_EQ(w.ending.part, vc::CreditsRolling);
    game.frames(100, frameMs);
    EXPECT_LT(w.ending.creditsTop, 480);
    EXPECT_EQ(w.playTime, playTime) << "the ending is no play time";
    game.tap(vc::KeyX); // the credits skipped
    game.frame(frameMs);
    game.frames(60, frameMs);

    // The name entry of a won game, the same as after a lost one but for its picture.
    ASSERT_EQ(w.gameState, vc::GameState::GameOver);
    EXPECT_EQ(w.ending.victoryPicture, nullptr);
    ASSERT_NE(w.gameFinishedImage->getImage(), nullptr);
    EXPECT_NE(std::string(w.gameFinishedImage->getImage()->getName().getPath().c_str()).find("game_won.png"),
              std::string::npos);
    EXPECT_EQ(vc::wholeScore(w.score), score);
    for (int key : {vc::KeyX, vc::KeyLeft, vc::KeyUp, vc::KeyX}) { // "a", then OK
        game.tap(key);
        game.frame(frameMs);
    }
    ASSERT_EQ(w.gameState, vc::GameState::Menu);
    EXPECT_STREQ(w.playerName, "a");

    // Saved as after every game: the statistics and the top five, in the world and in the files.
    auto saved = std::make_unique<vc::World>(); // read back from the working folder's files
    ASSERT_TRUE(vc::loadSaveFiles(*saved));
    for (const vc::World* record : {&w, saved.get()}) {
        SCOPED_TRACE(record == &w ? "in the world" : "in the files");
        EXPECT_EQ(record->statBeatenGame, 1);
        EXPECT_EQ(record->statTimesPlayed, 1);
        EXPECT_EQ(record->statTotalScore, score);
        EXPECT_EQ(record->statShipsDestroyed, kills);
        EXPECT_EQ(record->statHoursPlayed * 3600 + record->statMinutesPlayed * 60 + record->statSecondsPlayed,
                  playTime / 1000);
        EXPECT_EQ(record->topScores[0], score);
        EXPECT_STREQ(record->topNames[0], "a");
        for (int i = 1; i < vc::topTableSize; ++i) EXPECT_EQ(record->topScores[i], 0);
    }
    // The recording ends where play ends: played again, it is the same game in the same time.
    vc::Replay replay;
    std::string reason;
    const std::vector<std::uint8_t>& bytes = recorder.lastReplayBytes();
    ASSERT_TRUE(vc::decodeReplay(bytes.data(), bytes.size(), replay, reason)) << reason;
    vc::ReplayHooks hooks; // the hull kept full as in the game
    hooks.beforeFrame = [](vc::World& played, std::uint32_t) { played.health = 100; };
    const vc::ReplayOutcome outcome = vc::replayHeadless(replay, vc::ReplayLimits{}, hooks);
    EXPECT_TRUE(outcome.matched) << outcome.reason;
    EXPECT_EQ(outcome.score, score);
    EXPECT_EQ(outcome.stage, 5u);
    EXPECT_EQ(outcome.playTimeMs, playTime);

    const double wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::printf("won in %.0f s of play, %.1f s of wall time\n", spent / 1000.0, wallSeconds);
}

} // namespace
