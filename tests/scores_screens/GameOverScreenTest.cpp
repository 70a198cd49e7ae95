/*
 * Drives the game-over screen through a headless game: a test sets the world's fields, posts keys,
 * runs a frame, and then reads the world, the sounds played or the files written. The first
 * fixture starts directly on that screen and moves about the name grid with taps; the one derived
 * from it sends keys that carry characters, for typing a name. The tests of the score table, the
 * cell characters and the rectangles call their functions directly. Keys take effect only when a
 * frame runs, so each check follows one.
 */
#include "HeadlessGame.h"

#include "persist/GameOverScreen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using vc::GameState;

class GameOverScreen : public ::testing::Test {
protected:
    // The game member is built before this body runs, so its world already exists when it is moved
    // to the game-over screen.
    GameOverScreen() {
        // Nothing listens there: the exchanges fail at once.
        setenv("VELMOR_SCORE_SERVICE", "127.0.0.1:1", 1);
        world().gameState = GameState::GameOver;
        world().nameCursor = 0;
    }
    vc::World& world() { return game.world(); }
    // Matches the whole path, so beep2.wav is not counted as beep.wav.
    int beeps(const char* file) {
        int n = 0;
        for (const auto& f : game.sound().effects()) n += f == file;
        return n;
    }
    // All the keys are tapped before a single frame, so the screen meets them together; presses
    // that must act one after another need a call each.
    void press(std::initializer_list<int> keys) {
        for (int key : keys) game.tap(key);
        game.frame(16);
    }
    vctest::HeadlessGame game;
};

// The grid has 40 cells in rows of ten. Right from 9 stays in its row and gives 0; down from 35
// would be 45 and wraps to 5, in the same column.
TEST_F(GameOverScreen, CursorWrapsOnEveryEdge) {
    struct Case {
        int from;
        std::vector<int> keys;
        int to;
    } cases[] = {
        {9, {vc::KeyRight}, 0},  {0, {vc::KeyLeft}, 9},   {35, {vc::KeyDown}, 5},
        {5, {vc::KeyUp}, 35},    {12, {vc::KeyRight}, 13}, {39, {vc::KeyDown}, 9},
        // Right then Down in one frame, each applied in turn.
        {9, {vc::KeyRight, vc::KeyDown}, 10},
    };
    for (const Case& c : cases) {
        world().nameCursor = c.from;
        // Drops the sounds of the case before, so the count below is for this frame alone.
        game.sound().forget();
        for (int key : c.keys) game.tap(key);
        game.frame(16);
        EXPECT_EQ(world().nameCursor, c.to) << "from " << c.from;
        // One beep for the frame, even in the last case, where two keys move the cursor from 9 to
        // 0 and on to 10.
        EXPECT_EQ(beeps("resources/beep2.wav"), 1) << "from " << c.from;
    }
}

TEST_F(GameOverScreen, NameTakesTwelveCharactersAndDeleteShortensIt) {
    world().nameCursor = 0; // "a"
    for (int i = 0; i < 13; ++i) press({vc::KeyX});
    EXPECT_STREQ(world().playerName, "aaaaaaaaaaaa");
    EXPECT_EQ(beeps("resources/beep.wav"), 12); // the thirteenth press is silent

    world().nameCursor = vc::deleteCell;
    press({vc::KeyX});
    EXPECT_STREQ(world().playerName, "aaaaaaaaaaa");
}

// The two cells differ on an empty name: delete still sounds, while OK leaves the screen where it
// is.
TEST_F(GameOverScreen, DeleteOnEmptyNameStillBeepsAndOkDoesNothing) {
    world().nameCursor = vc::deleteCell;
    press({vc::KeyX});
    EXPECT_STREQ(world().playerName, "");
    EXPECT_EQ(beeps("resources/beep.wav"), 1);

    world().nameCursor = vc::okCell;
    press({vc::KeyX});
    EXPECT_EQ(world().gameState, GameState::GameOver);
}

TEST_F(GameOverScreen, CellsAddTheirCharacters) {
    const std::pair<int, char> cells[] = {{0, 'a'}, {25, 'z'}, {26, '0'}, {35, '9'}, {36, '_'}, {37, '-'}};
    for (const auto& [cell, character] : cells) EXPECT_EQ(vc::nameGridCharacter(cell), character) << cell;
}

TEST_F(GameOverScreen, OkWithANameReturnsToTheMenuAndClearsTheScore) {
    std::strcpy(world().playerName, "a");
    // The fraction shows how the table takes the score: 1234.9 is entered as 1234, not rounded up.
    world().score = 1234.9;
    // This and the next two fields start away from their menu values, so the checks below can tell
    // that confirming set them.
    world().fade = 0;
    world().menuLeaving = true;
    world().powerCharge = 40;
    world().nameCursor = vc::okCell;
    press({vc::KeyX});
    EXPECT_EQ(world().gameState, GameState::Menu);
    EXPECT_EQ(world().fade, 127);
    EXPECT_FALSE(world().menuLeaving);
    EXPECT_EQ(world().powerCharge, 0);
    EXPECT_EQ(world().score, 0);
    EXPECT_EQ(world().topScores[0], 1234);
    EXPECT_STREQ(world().topNames[0], "a");
    EXPECT_EQ(world().gameFinishedImage->getColor().getAlpha(), 0u);
}

// Over 16 ms the rise is 16 * 0.0003125 = 0.005. Over 1000 ms it would be 0.3125, taking 0.49 to
// 0.8025, so the cap of 0.6 decides.
TEST_F(GameOverScreen, MenuMusicRisesBelowHalfAndConfirmingLiftsItToSixTenths) {
    const struct {
        bool musicOn;
        float volume;
        int frameTime;
        bool confirm;
        float expected;
    } cases[] = {
        {true, 0.0f, 16, false, 0.005f},   // rises by 0.0003125 per millisecond
        {true, 0.49f, 1000, false, 0.6f},  // a long frame stops at 0.6
        {true, 0.5f, 16, false, 0.5f},     // from 0.5 up it is left alone
        {false, 0.0f, 16, false, 0.0f},    // music off: never touched
        {true, 0.55f, 16, true, 0.6f},     // confirming lifts it to 0.6
        {true, 0.7f, 16, true, 0.7f},      // but never lowers it
        {false, 0.2f, 16, true, 0.2f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.volume << (c.confirm ? " confirm" : ""));
        // A confirming case leaves the world in the menu, so the screen is set again for each
        // case.
        world().gameState = GameState::GameOver;
        world().musicOn = c.musicOn;
        world().menuMusic = game.sound().play2D("resources/menu_music.ogg", true, false, true);
        world().menuMusic->setVolume(c.volume);
        // Name and cursor are ready in every case, so the tap of X alone decides whether the frame
        // confirms.
        std::strcpy(world().playerName, "a");
        world().nameCursor = vc::okCell;
        if (c.confirm) game.tap(vc::KeyX);
        game.frame(c.frameTime);
        EXPECT_NEAR(world().menuMusic->getVolume(), c.expected, 1e-6);
        EXPECT_EQ(world().gameState, c.confirm ? GameState::Menu : GameState::GameOver);
    }
}

TEST_F(GameOverScreen, ConfirmingSavesNameStatisticsAndTableEvenWithoutTheService) {
    std::strcpy(world().playerName, "ace");
    // Names of a known length make the size of the scores file predictable below.
    for (int i = 0; i < 5; ++i) std::strcpy(world().topNames[i], "EMPTY");
    world().score = 900.8;
    // 61,500 ms is 0 hours, 1 minute and 1 second; the half second is dropped.
    world().playTime = 61500;
    world().statTimesPlayed = 1;
    world().nameCursor = vc::okCell;
    press({vc::KeyX});

    // A length byte, then the characters with no terminator. The literal is split because a, c and
    // e are hex digits and would be read as part of the escape.
    EXPECT_EQ(vctest::readFileBytes(game.dir().file("pname")), std::string("\x03" "ace", 4));
    const std::string stats = vctest::readFileBytes(game.dir().file("stats"));
    // Eight 4-byte integers; the lambda below copies from this buffer unchecked, so a shorter file
    // must stop the test.
    ASSERT_EQ(stats.size(), 32u);
    auto field = [&](int i) {
        std::int32_t v;
        std::memcpy(&v, stats.data() + 4 * i, 4);
        return v;
    };
    EXPECT_EQ(field(0), 0);   // hours
    EXPECT_EQ(field(1), 1);   // minutes
    EXPECT_EQ(field(2), 1);   // seconds
    // Still the 1 set above: confirming a name does not count another game.
    EXPECT_EQ(field(3), 1);   // times played
    EXPECT_EQ(field(4), 900); // total score
    const std::string scores = vctest::readFileBytes(game.dir().file("scores"));
    // The score follows the name, low byte first: 0x84 + 3 * 256 = 900. The explicit length keeps
    // the zero bytes in the string.
    EXPECT_EQ(scores.substr(0, 8), std::string("\x03" "ace" "\x84\x03\x00\x00", 8));
    // The new entry takes 1 + 3 + 4 = 8 bytes, and each of the four EMPTY entries left takes 1 + 5
    // + 4 = 10.
    EXPECT_EQ(scores.size(), 8u + 4 * 10u);
}

// The fraction counts for getting in but not for the place: 100.5 beats the last 100 and enters,
// while 300.7 is stored as 300 and goes below the 300 already there. A plain 100 only equals the
// last score and stays out.
TEST(TopFiveInsertion, KeepsTheTableSortedAndNewScoresBelowEqualOnes) {
    struct Case {
        double finalScore;
        bool enters;
        std::vector<int> scores;
        int newNameAt;
    } cases[] = {
        {300.7, true, {500, 400, 300, 300, 200}, 3},
        {100, false, {500, 400, 300, 200, 100}, -1},
        {100.5, true, {500, 400, 300, 200, 100}, 4},
        {900, true, {900, 500, 400, 300, 200}, 0},
    };
    for (const Case& c : cases) {
        auto world = std::make_unique<vc::World>();
        const int stored[] = {500, 400, 300, 200, 100};
        const char* names[] = {"e0", "e1", "e2", "e3", "e4"};
        for (int i = 0; i < 5; ++i) {
            world->topScores[i] = stored[i];
            std::strcpy(world->topNames[i], names[i]);
        }
        std::strcpy(world->playerName, "new");
        EXPECT_EQ(vc::insertTopScore(*world, c.finalScore), c.enters) << c.finalScore;
        for (int i = 0; i < 5; ++i) EXPECT_EQ(world->topScores[i], c.scores[i]) << c.finalScore << " at " << i;
        if (c.newNameAt >= 0) {
            EXPECT_STREQ(world->topNames[c.newNameAt], "new") << c.finalScore;
            // The names above it stay in order, the old last one is gone.
            for (int i = 0; i < c.newNameAt; ++i) EXPECT_EQ(std::string(world->topNames[i]), names[i]);
            // Names move down along with their scores: with the new one at 3, slot 4 holds e3 and
            // e4 has dropped out.
            for (int i = c.newNameAt + 1; i < 5; ++i) EXPECT_EQ(std::string(world->topNames[i]), names[i - 1]);
        }
    }
}

// The columns are not evenly spaced: the left edge goes from 62 to 438 over eight columns, 47
// each, but the ninth step to 500 is 62. The widths differ too, at 40, 48 and 59.
TEST(NameGridHighlight, MatchesTheCellRectangles) {
    EXPECT_EQ(vc::nameCellHighlight(0), irr::core::recti(62, 272, 102, 312));
    EXPECT_EQ(vc::nameCellHighlight(39), irr::core::recti(500, 413, 559, 453));
    EXPECT_EQ(vc::nameCellHighlight(8), irr::core::recti(438, 272, 486, 312));
}

TEST_F(GameOverScreen, DrawsScoreAndNameWithTheirCorners) {
    world().score = 4321.6;
    std::strcpy(world().playerName, "pilot");
    vc::ScreenTextList texts;
    vc::layoutGameOver(world(), texts);
    // The entries are indexed below, so a wrong count ends the test first.
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(std::wstring(texts[0].text), L"4321");
    EXPECT_EQ(texts[0].x, 300);
    EXPECT_EQ(texts[0].y, 106);
    EXPECT_EQ(std::wstring(texts[1].text), L"pilot");
    EXPECT_EQ(texts[1].x, 43);
    EXPECT_EQ(texts[1].y, 187);
}

} // namespace

namespace {

class NameTyping : public GameOverScreen {
protected:
    // A key typed on the keyboard: down with its character before the frame, up after it.
    void type(int key, wchar_t character) {
        world().device->postEventFromUser(vc::typedKeyEvent(key, character, true));
        game.frame(16);
        world().device->postEventFromUser(vc::typedKeyEvent(key, character, false));
    }
};

TEST_F(NameTyping, TypedCharactersBackspaceAndEnterBesideTheGrid) {
    game.frame(16); // the screen's first frame
    world().nameCursor = 0;
    // Each step starts from the name and cursor the step before left, so their order matters. Key
    // 0xBD appears with two characters and adds the one it carries, so the character decides, not
    // the key code.
    const struct {
        int key;
        wchar_t character;
        const char* name;
        int cursor;
    } steps[] = {
        {vc::KeyX, L'x', "a", 0},   // at first X takes the cell under the cursor, as the grid always did
        {'Z', L'Z', "az", 0},       // capitals type small
        {vc::KeyX, L'x', "azx", 0}, // once typing, X types
        {'7', L'7', "azx7", 0},
        {0xBD, L'_', "azx7_", 0},
        {0xBD, L'-', "azx7_-", 0},
        {0xBA, L';', "azx7_-", 0},  // not a name character
        {vc::keyBackspace, 0, "azx7_", 0},
        {vc::KeyRight, 0, "azx7_", 1},
        {vc::KeyX, L'x', "azx7_b", 1}, // after an arrow, X takes the cell again
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        type(s.key, s.character);
        EXPECT_STREQ(world().playerName, s.name);
        EXPECT_EQ(world().nameCursor, s.cursor);
        EXPECT_EQ(world().gameState, GameState::GameOver);
    }
    // Six characters are already there, so only six of the ten fit.
    for (int i = 0; i < 10; ++i) type('Q', L'q');
    EXPECT_STREQ(world().playerName, "azx7_bqqqqqq") << "twelve characters at most";

    // Alt+Enter is the full-screen switch, not a confirmation.
    world().device->postEventFromUser(vc::keyEvent(irr::KEY_LMENU, true));
    type(vc::keyReturn, L'\r');
    EXPECT_EQ(world().gameState, GameState::GameOver);
    // Alt must be up again, or the Enter below would be taken for the switch too.
    world().device->postEventFromUser(vc::keyEvent(irr::KEY_LMENU, false));

    type(vc::keyReturn, L'\r');
    EXPECT_EQ(world().gameState, GameState::Menu);
    // The length byte 0x0c is 12, the full name.
    EXPECT_EQ(vctest::readFileBytes(game.dir().file("pname")), std::string("\x0c" "azx7_bqqqqqq"));
    EXPECT_FALSE(game.receiver().textEntry()) << "the menu's keys act again";
}

// The name is still empty here, so Enter is held to the same rule as the OK cell.
TEST_F(NameTyping, EnterWithAnEmptyNameDoesNothing) {
    game.frame(16);
    type(vc::keyReturn, L'\r');
    EXPECT_EQ(world().gameState, GameState::GameOver);
}

} // namespace
