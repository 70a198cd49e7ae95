// The ending of a won game: the victory screen, the credits, then the name entry; the fire key
// skips, but only a fresh press of it; no frame however long stops it on the way.
#include "HeadlessGame.h"

#include "persist/GameOverScreen.h"
#include "screens/VictorySequence.h"
#include "stage/LevelFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using vc::GameState;

constexpr int frameMs = 16;
// Left alone the ending takes about 34 s.
constexpr int endingBoundMs = 40 * 1000;

class Ending : public ::testing::Test {
protected:
    vctest::HeadlessGame game;
    vc::World& w = game.world();

    // Stage 5 left: the game is won, and its last frame begins the ending.
    void winTheGame() {
        vc::loadLevel(w, 5);
        w.gameState = GameState::Play;
        w.stage = 5;
        w.stageClear = true;
        w.stageAdvance = true;
        w.fade = 127;
        w.score = 98765.4;
        game.frame(frameMs);
        ASSERT_EQ(w.gameState, GameState::Victory);
    }
    // Normal frames until the name entry comes; the time it took, or -1 past the bound.
    int msUntilNameEntry() {
        for (int spent = 0; spent <= endingBoundMs; spent += frameMs) {
            if (w.gameState != GameState::Victory) return spent;
            game.frame(frameMs);
        }
        return -1;
    }
    std::string nameEntryPicture() {
        irr::video::ITexture* picture = w.gameFinishedImage->getImage();
        return picture ? picture->getName().getPath().c_str() : "";
    }
};

TEST_F(Ending, LeftAloneItShowsTheVictoryThenTheCreditsThenTheNameEntry) {
    w.menuMusic = w.soundEngine->play2D(vc::menuTrackFile, true, false, true);
    w.menuMusic->setVolume(0);
    winTheGame();
    const double finalScore = w.score;
    std::vector<int> parts;
    int spent = 0;
    while (w.gameState == GameState::Victory && spent < endingBoundMs) {
        if (parts.empty() || parts.back() != w.ending.part) parts.push_back(w.ending.part);
        game.frame(frameMs);
        spent += frameMs;
    }
    EXPECT_EQ(parts, (std::vector<int>{vc::VictoryShown, vc::VictoryLeaving, vc::CreditsRolling, vc::EndingLeaving}));
    EXPECT_EQ(w.gameState, GameState::GameOver);
    EXPECT_GT(spent, 30 * 1000);
    // The title's theme has risen through the ending.
    EXPECT_FLOAT_EQ(w.menuMusic->getVolume(), 0.6f);
    // The pictures of the ending went; the name entry has its own for a won game.
    EXPECT_EQ(w.ending.victoryPicture, nullptr);
    EXPECT_EQ(w.ending.creditsPicture, nullptr);
    EXPECT_NE(nameEntryPicture().find("game_won.png"), std::string::npos) << nameEntryPicture();
    EXPECT_FALSE(w.ending.won);
    EXPECT_EQ(w.score, finalScore) << "kept for the name entry";
}

TEST_F(Ending, ALostGameStillGoesStraightToGameOver) {
    vc::loadLevel(w, 5);
    w.gameState = GameState::Play;
    w.stage = 5;
    w.fade = 0;
    w.health = 0;
    for (int i = 0; i < 500 && w.gameState == GameState::Play; ++i) game.frame(frameMs);
    EXPECT_EQ(w.gameState, GameState::GameOver);
    EXPECT_NE(nameEntryPicture().find("game_finished.png"), std::string::npos) << nameEntryPicture();
}

TEST_F(Ending, OnlyAFreshPressOfTheFireKeySkipsAndNotTooEarly) {
    struct Case {
        const char* what;
        bool heldFromTheFight;
        int pressAtMs;  // into the victory screen
        bool skips;
    };
    const Case cases[] = {
        {"a press after the first moments", false, 1500, true},
        {"a press in the first moments", false, 200, false},
        {"the fire held from the fight", true, 1500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.heldFromTheFight) game.keyDown(vc::KeyX);
        winTheGame();
        for (int at = frameMs; at < c.pressAtMs; at += frameMs) game.frame(frameMs);
        // A held key repeats its presses; a fresh one is down, then pressed.
        if (c.heldFromTheFight) {
            game.keyDown(vc::KeyX);
        } else {
            game.tap(vc::KeyX);
        }
        game.frame(frameMs);
        EXPECT_EQ(w.ending.part, c.skips ? vc::VictoryLeaving : vc::VictoryShown);
        game.keyUp(vc::KeyX);
        ASSERT_GT(msUntilNameEntry(), 0);
        // The name entry of this case is left as a player leaves it, for the next case's game.
        std::strcpy(w.playerName, "a");
        w.nameCursor = vc::okCell;
        setenv("VELMOR_SCORE_SERVICE", "127.0.0.1:1", 1);
        game.tap(vc::KeyX);
        game.frame(frameMs);
        ASSERT_EQ(w.gameState, GameState::Menu);
    }

    // In the credits, a press goes straight on to the name entry.
    winTheGame();
    while (w.ending.part != vc::CreditsRolling) game.frame(frameMs);
    game.frames(20, frameMs);
    game.tap(vc::KeyX);
    game.frame(frameMs);
    EXPECT_EQ(w.ending.part, vc::EndingLeaving);
    EXPECT_LE(msUntilNameEntry(), static_cast<int>(vc::endingFadeMs) + frameMs);
}

TEST_F(Ending, NoFrameHoweverLongStopsItOnTheWay) {
    const int longFrames[] = {2000, 60 * 1000, 3600 * 1000};
    for (int part = vc::VictoryShown; part <= vc::EndingLeaving; ++part) {
        for (int longMs : longFrames) {
            SCOPED_TRACE("part " + std::to_string(part) + ", a frame of " + std::to_string(longMs) + " ms");
            winTheGame();
            while (w.gameState == GameState::Victory && w.ending.part != part) game.frame(frameMs);
            game.frame(frameMs);
            game.frame(longMs);
            const int ms = msUntilNameEntry();
            EXPECT_GE(ms, 0);
            ASSERT_EQ(w.gameState, GameState::GameOver);
            EXPECT_GE(w.ending.creditsTop, vc::creditsRestTop);
            w.gameState = GameState::Menu;
        }
    }
}

} // namespace
