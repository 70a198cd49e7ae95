/*
 * Checks the line of key hints that each screen shows against the keys bound at that moment. A
 * table pairs a screen and a set of bindings with the expected lines, and the layout function is
 * run on each pair and measured with the game's font. The second test goes through the drawing
 * function instead, which takes the bindings from the player's options, and changes them between
 * calls to see that no old line is kept.
 */
#include "HeadlessGame.h"

#include "screens/KeyHints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vc::HintScreen;

// Copies the default bindings and overwrites only the actions listed, so an unlisted action keeps
// its default key. Each pair is the action, used as the index, and then the key code.
vc::ActionInputs withKeys(std::initializer_list<std::pair<int, int>> changes) {
    vc::ActionInputs keys = vc::actionKey;
    for (const auto& [action, key] : changes) keys[static_cast<std::size_t>(action)] = key;
    return keys;
}

const vc::ActionInputs defaults = vc::actionKey;
// Fire on Space and Pause on P, the rebinding players make most.
const vc::ActionInputs spaceAndP = withKeys({{vc::Fire, 0x20}, {vc::Pause, 'P'}});
// Fire and Pause are not listed, so the lines for these bindings still name X and C.
const vc::ActionInputs wasdAndQ =
    withKeys({{vc::MoveUp, 'W'}, {vc::MoveLeft, 'A'}, {vc::MoveDown, 'S'}, {vc::MoveRight, 'D'}, {vc::GiveUp, 'Q'}});
// Long names: the name entry's hint has to move in from the right edge to stay on screen, the
// settings' line is wider than the screen with its usual gaps.
const vc::ActionInputs longNames = withKeys({{vc::MoveUp, 0xA1},
                                             {vc::MoveLeft, 0xA0},
                                             {vc::MoveDown, 0xA3},
                                             {vc::MoveRight, 0x91},
                                             {vc::Fire, 0x5C}});

// One expected hint line. The text is compared exactly, including the number of blanks between its
// parts.
struct Line {
    std::wstring text;
    int centreX; // where its middle sits, or 0 when it may have moved in from the edge
};

// One row of the table; lines are in the order the layout gives them, top to bottom.
struct HintCase {
    const char* name;
    HintScreen screen;
    vc::ActionInputs keys;
    std::vector<Line> lines;
};

class KeyHints : public ::testing::Test {
protected:
    vc::World& world() { return game.world(); }
    vctest::HeadlessGame game;
};

// The settings line shows how room is found: its parts are normally six blanks apart, and with the
// longest names only two. The name entry's lines are centred at x 490, so one wider than 2 * (640
// - 490) = 300 pixels would pass the right edge and has to move left.
TEST_F(KeyHints, EachScreenNamesTheKeysBoundNow) {
    ASSERT_NE(world().font, nullptr);
    const HintCase cases[] = {
        {"loading, defaults", HintScreen::Loading, defaults,
         {{L"ARROWS  FLY        X  FIRE        C  PAUSE        ESC  GIVE UP", 320}}},
        {"loading, space and P", HintScreen::Loading, spaceAndP,
         {{L"ARROWS  FLY        SPACE  FIRE        P  PAUSE        ESC  GIVE UP", 320}}},
        {"loading, WASD and Q", HintScreen::Loading, wasdAndQ,
         {{L"W / A / S / D  FLY        X  FIRE        C  PAUSE        Q  GIVE UP", 320}}},
        {"settings, defaults", HintScreen::Settings, defaults,
         {{L"UP / DOWN  CHOOSE      LEFT / RIGHT  SWITCH      X  OPEN      ESC  BACK", 320}}},
        {"settings, space and P", HintScreen::Settings, spaceAndP,
         {{L"UP / DOWN  CHOOSE      LEFT / RIGHT  SWITCH      SPACE  OPEN      ESC  BACK", 320}}},
        {"settings, WASD and Q", HintScreen::Settings, wasdAndQ,
         {{L"W / S  CHOOSE      A / D  SWITCH      X  OPEN      Q  BACK", 320}}},
        {"settings, the longest names", HintScreen::Settings, longNames,
         {{L"RIGHT SHIFT / RIGHT CTRL  CHOOSE  LEFT SHIFT / SCROLL LOCK  SWITCH  RIGHT SUPER  OPEN  ESC  BACK", 0}}},
        {"highscores, defaults", HintScreen::Highscores, defaults,
         {{L"UP / DOWN  SCROLL THE ONLINE TABLE          X  BACK", 320}}},
        {"highscores, space and P", HintScreen::Highscores, spaceAndP,
         {{L"UP / DOWN  SCROLL THE ONLINE TABLE          SPACE  BACK", 320}}},
        {"name entry, defaults", HintScreen::NameEntry, defaults,
         {{L"TYPE IT, OR ARROWS AND X", 490}, {L"ENTER OR OK WHEN DONE", 490}}},
        {"name entry, space and P", HintScreen::NameEntry, spaceAndP,
         {{L"TYPE IT, OR ARROWS AND SPACE", 490}, {L"ENTER OR OK WHEN DONE", 490}}},
        {"name entry, WASD", HintScreen::NameEntry, wasdAndQ,
         {{L"TYPE IT, OR W / A / S / D AND X", 490}, {L"ENTER OR OK WHEN DONE", 490}}},
        {"name entry, long names", HintScreen::NameEntry, longNames,
         {{L"TYPE IT, OR RIGHT SHIFT / LEFT SHIFT / RIGHT CTRL / SCROLL LOCK AND RIGHT SUPER", 0},
          {L"ENTER OR OK WHEN DONE", 490}}},
        {"victory, defaults", HintScreen::Victory, defaults, {{L"X  CONTINUE", 320}}},
        {"victory, space and P", HintScreen::Victory, spaceAndP, {{L"SPACE  CONTINUE", 320}}},
        {"paused, defaults", HintScreen::Paused, defaults, {{L"PRESS C TO CONTINUE", 320}}},
        {"paused, space and P", HintScreen::Paused, spaceAndP, {{L"PRESS P TO CONTINUE", 320}}},
    };
    // One list serves all cases, so the layout must empty it first: a victory case expects one
    // line right after a name entry case that left two.
    vc::ScreenTextList texts;
    for (const HintCase& c : cases) {
        SCOPED_TRACE(c.name);
        vc::layoutKeyHints(c.screen, c.keys, world().font, texts);
        // Stops the test on a wrong count, since the loop below uses the same index into the
        // expected lines.
        ASSERT_EQ(texts.size(), static_cast<int>(c.lines.size()));
        for (int i = 0; i < texts.size(); ++i) {
            const vc::ScreenText& text = texts[i];
            const Line& line = c.lines[static_cast<std::size_t>(i)];
            EXPECT_EQ(std::wstring(text.text), line.text);
            // Measured with the kerning the layout chose for this line, as the edges and the
            // middle are only right for that spacing.
            const int width = vc::textWidth(world().font, text.text, text.kerning);
            EXPECT_GE(text.x, 0);
            EXPECT_LE(text.x + width, 640);
            if (line.centreX) {
                // Halving an odd width loses half a pixel, so the middle may be one off.
                EXPECT_NEAR(text.x + width / 2, line.centreX, 1);
            }
        }
        // Lines under each other never overlap.
        if (texts.size() == 2) {
            EXPECT_GT(texts[1].y, texts[0].y + 8);
        }
    }
}

// No game frame runs in between: the drawing function is called directly and its returned list is
// read at once. The calls change first the key with the screen unchanged, then the screen with the
// keys unchanged, so lines remembered by only one of the two would show up as stale.
TEST_F(KeyHints, ABindingChangedSinceTheLastFrameIsNamedAtTheNext) {
    ASSERT_NE(world().font, nullptr);
    EXPECT_EQ(std::wstring(vc::drawKeyHints(world(), HintScreen::Victory)[0].text), L"X  CONTINUE");
    // Changed in the player's options, not in the defaults, because that is where the drawing
    // function reads the bindings.
    world().playerOptions.keys.keyboard[vc::Fire] = 0x20;
    EXPECT_EQ(std::wstring(vc::drawKeyHints(world(), HintScreen::Victory)[0].text), L"SPACE  CONTINUE");
    // Another screen with the same keys gets its own lines.
    EXPECT_EQ(std::wstring(vc::drawKeyHints(world(), HintScreen::Paused)[0].text), L"PRESS C TO CONTINUE");
    // An invisible frame still keeps the lines current.
    world().playerOptions.keys.keyboard[vc::Pause] = 'P';
    // Pause is rebound just before this call, so the new name has to appear although the line is
    // drawn with 0 as its last argument.
    EXPECT_EQ(std::wstring(vc::drawKeyHints(world(), HintScreen::Paused, 0)[0].text), L"PRESS P TO CONTINUE");
}

} // namespace
