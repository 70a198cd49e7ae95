/*
 * Runs the highscore screen in a headless game and checks what it shows by asking which text lies
 * at an exact screen position. A test fills the world with an online table, local names or
 * statistics, then either lays the screen out directly or taps keys and runs frames first. Layout
 * reads the world afresh on each query, so a changed field shows without a frame, while key
 * presses and fetching take effect only in a frame. The score service address points at a dead
 * local port, so the tests that fetch see a quick failure.
 */
#include "HeadlessGame.h"

#include "persist/ScoreService.h"
#include "screens/HighscoreScreen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <cwchar>

namespace {

using vc::GameState;

// Texts are found by their coordinates: online names at x 60 and scores at x 200 from y 100 down,
// local names at x 350 and scores at x 500 from y 320 down, with 20 pixels between rows. Moving a
// column or row in the layout means changing these numbers too.
class HighscoreScreen : public ::testing::Test {
protected:
    // The variable is set again for each test, so a test that unsets it does not affect the next
    // one.
    HighscoreScreen() {
        // Nothing listens there: the exchanges fail at once.
        setenv("VELMOR_SCORE_SERVICE", "127.0.0.1:1", 1);
        // The screen is entered by setting the state directly, without passing through the menu.
        world().gameState = GameState::Highscores;
        for (int i = 0; i < 5; ++i) std::strcpy(world().topNames[i], "EMPTY");
    }
    vc::World& world() { return game.world(); }
    // A fetched table of the given number of rows, as the service sends it.
    void serveRows(int rows) {
        // Marked as already fetched, so that a frame keeps these rows instead of asking the
        // service for them.
        world().onlineFetched = true;
        world().onlineOk = true;
        // Piece 0 is the reply header and each row adds three pieces, so row n has its name at
        // index 3 * (n - 1) + 1 and its score one after. Row 1 is "p1" with 1000, row 5 is "p5"
        // with 996.
        world().onlinePieces = {"HTTP/1.1 200 OK\r\n\r\n"};
        for (int i = 0; i < rows; ++i) {
            world().onlinePieces.push_back("p" + std::to_string(i + 1));
            world().onlinePieces.push_back(std::to_string(1000 - i));
            world().onlinePieces.push_back("");
        }
    }
    vc::ScreenText rowAt(int x, int y) {
        vc::ScreenTextList texts;
        vc::layoutHighscores(world(), texts);
        for (int i = 0; i < texts.size(); ++i)
            if (texts[i].x == x && texts[i].y == y) return texts[i];
        vc::ScreenText none;
        std::wcscpy(none.text, L"<none>");
        return none;
    }
    std::wstring textAt(int x, int y) { return rowAt(x, y).text; }
    // Where the text at (x, y) ends on screen, drawn as the screen draws it.
    int rightOf(int x, int y) {
        const vc::ScreenText row = rowAt(x, y);
        // The row's own kerning is passed on, because the width depends on it as well as on the
        // letters.
        return x + vc::textWidth(world().font, row.text, row.kerning);
    }
    vctest::HeadlessGame game;
};

// Sixteen rows fit, so 20 rows leave 20 - 16 = 4 steps to scroll. At that limit the top line, y
// 100, holds row 5 and the last one, y 100 + 15 * 20 = 400, holds row 20.
TEST_F(HighscoreScreen, TwentyRowsScrollToFourAndNoFurther) {
    serveRows(20);
    game.frame(16); // draws once, so the row count is known
    for (int i = 0; i < 6; ++i) {
        game.tap(vc::KeyDown);
        game.frame(16);
    }
    EXPECT_EQ(world().onlineScroll, 4);
    // Six presses but four sounds: the two presses at the limit move nothing and stay silent.
    EXPECT_EQ(game.sound().effects().size(), 4u);
    EXPECT_EQ(textAt(60, 100), L"5- Name: p5");
    EXPECT_EQ(textAt(200, 100), L" Score: 996");
    EXPECT_EQ(textAt(60, 400), L"20- Name: p20");
}

TEST_F(HighscoreScreen, FewRowsDoNotScrollAndDownWinsOverUp) {
    // Sixteen rows fill the screen exactly, the largest table that does not scroll.
    serveRows(16);
    game.frame(16);
    game.tap(vc::KeyDown);
    game.frame(16);
    EXPECT_EQ(world().onlineScroll, 0);
    game.tap(vc::KeyUp);
    game.frame(16);
    EXPECT_EQ(world().onlineScroll, 0);
    EXPECT_TRUE(game.sound().effects().empty());

    serveRows(18);
    // With 18 rows the scroll runs from 0 to 2. Starting at 1 leaves room both ways, so the 2 at
    // the end shows that down was taken; up would give 0 and a cancelling pair would leave 1.
    world().onlineScroll = 1;
    game.frame(16);
    game.tap(vc::KeyDown);
    game.tap(vc::KeyUp);
    game.frame(16);
    EXPECT_EQ(world().onlineScroll, 2);
}

TEST_F(HighscoreScreen, EntryFrameShowsLoadingThenTheFailedFetchShowsTheErrorText) {
    world().onlineFetched = false;
    // Asked before any frame has run: the layout alone has to say that the fetch is still to come.
    EXPECT_EQ(textAt(60, 100), L"Loading...");
    game.frame(16); // fetches; nothing answers here
    EXPECT_TRUE(world().onlineFetched);
    EXPECT_FALSE(world().onlineOk);
    EXPECT_EQ(textAt(60, 100), L"There was an error when attempting to get");
    EXPECT_EQ(textAt(60, 180), L"You can check the list at:");
    // The page address is the way to the table when the game cannot fetch it: shown whole. A
    // service named at run time is velmor-scored, whose page is its root.
    EXPECT_EQ(textAt(60, 200), L"http://127.0.0.1:1/");
}

TEST_F(HighscoreScreen, AnAddressInOnlineConfIsFetchedAndItsPageShown) {
    // The variable would win over the file, so it has to go before online.conf can count.
    unsetenv("VELMOR_SCORE_SERVICE");
    vctest::writeFileBytes(game.dir().file("online.conf"),
                           "# the table of our club\nscore-service = 127.0.0.1:1\nscore-page = http://scores.example.org/club\n");
    world().onlineFetched = false;
    game.frame(16);
    // An address that does not answer still counts as set up. That flag separates this error text
    // from the one for having no address at all.
    EXPECT_TRUE(world().onlineSetUp);
    EXPECT_EQ(textAt(60, 100), L"There was an error when attempting to get");
    EXPECT_EQ(textAt(60, 200), L"http://scores.example.org/club");
}

TEST_F(HighscoreScreen, NoAddressAnywhereSaysThatNoOnlineTableIsSetUp) {
    // A host compiled into the build would be used once the variable is gone, and this state could
    // not be reached.
    if (*vc::scoreServiceHost) GTEST_SKIP() << "this build names a score service: " << vc::scoreServiceHost;
    unsetenv("VELMOR_SCORE_SERVICE");
    world().onlineFetched = false;
    game.frame(16);
    EXPECT_FALSE(world().onlineSetUp);
    EXPECT_FALSE(world().onlineOk);
    EXPECT_EQ(textAt(60, 100), L"No online highscore table is set up.");
    EXPECT_EQ(textAt(60, 140), L"--score-service HOST:PORT, or put");
    EXPECT_EQ(textAt(60, 200), L"<none>") << "no page to send the player to";
    EXPECT_EQ(textAt(350, 320), L"1- Name: EMPTY") << "the local table as always";
}

TEST_F(HighscoreScreen, LocalTableAndStatistics) {
    world().statHoursPlayed = 1;
    world().statMinutesPlayed = 5;
    world().statSecondsPlayed = 7;
    world().statBulletsShot = 42;
    // A fetch that succeeded with no rows: the header piece alone.
    serveRows(0);
    EXPECT_EQ(textAt(350, 320), L"1- Name: EMPTY");
    EXPECT_EQ(textAt(500, 400), L" Score: 0");
    EXPECT_EQ(textAt(520, 94), L"1:05:07");
    EXPECT_EQ(textAt(350, 194), L"- Bullets shot:");
    EXPECT_EQ(textAt(520, 194), L"42");
    // Minutes and seconds are padded to two digits and hours are not; an hour count of zero is
    // still written.
    world().statHoursPlayed = 0;
    world().statMinutesPlayed = 12;
    world().statSecondsPlayed = 30;
    EXPECT_EQ(textAt(520, 94), L"0:12:30");
}

TEST_F(HighscoreScreen, LongNamesAndScoresEndBeforeTheNextColumn) {
    ASSERT_NE(world().font, nullptr);
    serveRows(12);
    // Index 3 * 9 + 1 is the name of row 10, drawn at y 100 + 9 * 20 = 280. The score index below,
    // 3 * 11 + 2, belongs to row 12 at y 320.
    world().onlinePieces[3 * 9 + 1] = "MMMMMMMMMMMM";   // row 10: a name the grid cannot type
    world().onlinePieces[3 * 11 + 2] = "99999999999999999999"; // an odd score from the service
    world().onlinePieces[3 * 0 + 1] = "ace";
    std::strcpy(world().topNames[0], "wwwwwwwwwwwwww"); // a 14-byte name from a save file
    std::strcpy(world().topNames[1], "ace");
    // The largest 32-bit int: the widest positive score a local row can hold must fit uncut.
    world().topScores[0] = 2147483647;
    vc::ScreenTextList texts;
    vc::layoutHighscores(world(), texts);
    // endBy is the x the text may not pass. For a cut text, begins is only the start that must
    // survive; for an uncut one it is the whole text.
    const struct {
        int x, y, endBy;
        const wchar_t* begins;
        bool cut;
    } cases[] = {
        {60, 280, 200, L"10- Name: M", true},  {200, 320, 336, L" Score: 9", true},
        {350, 320, 500, L"1- Name: w", true},  {500, 320, 630, L" Score: 2147483647", false},
        {60, 100, 200, L"1- Name: ace", false}, {350, 340, 500, L"2- Name: ace", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const std::wstring text = textAt(c.x, c.y);
        EXPECT_LE(rightOf(c.x, c.y), c.endBy);
        EXPECT_EQ(text.rfind(c.begins, 0), 0u) << std::string(text.begin(), text.end());
        // The length test comes first because size() - 3 would wrap around on a shorter text and
        // make compare throw.
        EXPECT_EQ(text.size() > 3 && text.compare(text.size() - 3, 3, L"...") == 0, c.cut);
        if (!c.cut) {
            EXPECT_EQ(text, c.begins);
        }
    }
}

// A name the game-over grid can type is shown whole on every row, online and local, however wide
// its letters and its row number, and still ends before the next column.
TEST_F(HighscoreScreen, TypedNamesAreNeverCutOnAnyRow) {
    ASSERT_NE(world().font, nullptr);
    const char* const names[] = {"john_smith99", "mmmmmmmmmmmm", "wwwwwwwwwwww", "ace", "-_-_-_-_-_-_"};
    for (const char* name : names) {
        serveRows(16);
        // Replaces only the name pieces; the scores from serveRows stay.
        for (int i = 0; i < 16; ++i) world().onlinePieces[static_cast<std::size_t>(3 * i + 1)] = name;
        for (int i = 0; i < 5; ++i) std::strcpy(world().topNames[i], name);
        struct Row {
            int x, y, row, endBy;
        };
        std::vector<Row> rows;
        // The scroll stays 0 here, so the row number follows from the position: row 16 is at y 100
        // + 15 * 20 = 400.
        for (int row = 1; row <= 16; ++row) rows.push_back({60, 100 + 20 * (row - 1), row, 200});
        for (int row = 1; row <= 5; ++row) rows.push_back({350, 320 + 20 * (row - 1), row, 500});
        for (const Row& r : rows) {
            SCOPED_TRACE(testing::Message() << name << " at " << r.x << "," << r.y);
            const std::string wanted = std::to_string(r.row) + "- Name: " + name;
            EXPECT_EQ(textAt(r.x, r.y), std::wstring(wanted.begin(), wanted.end()));
            EXPECT_LE(rightOf(r.x, r.y), r.endBy);
        }
    }
}

TEST_F(HighscoreScreen, XReturnsToTheMenu) {
    serveRows(0);
    // One frame has to do the whole change: the state, the two pictures swapped at full strength
    // with no fade, and a single beep.
    game.tap(vc::KeyX);
    game.frame(16);
    EXPECT_EQ(world().gameState, GameState::Menu);
    EXPECT_EQ(world().statsImage->getColor().getAlpha(), 0u);
    EXPECT_EQ(world().logoImage->getColor().getAlpha(), 255u);
    EXPECT_EQ(game.sound().effects(), std::vector<std::string>{"resources/beep.wav"});
}

} // namespace
