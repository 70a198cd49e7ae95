// The player's own keys: a bound key acts as its action's key, the key it replaced does nothing,
// other keys keep their own entries; the name entry's typing; a key captured for binding.
#include "shell/MyEventReceiver.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace vc;

// character is what the key press types; 0 stands for a key press that carries no character.
void down(MyEventReceiver& keys, int key, wchar_t character = 0) { keys.OnEvent(typedKeyEvent(key, character, true)); }
void up(MyEventReceiver& keys, int key) { keys.OnEvent(keyEvent(key, false)); }
// Down, and up again only after the check: a press and release within one frame is not seen.
void press(MyEventReceiver& keys, int key, wchar_t character = 0) { down(keys, key, character); }

constexpr int keySpace = 0x20, keyA = 'A', keyF5 = 0x74;

// Binds Fire to Space and MoveLeft to A, then presses one key per case. Space must read as KeyX,
// while X itself must read as nothing.
TEST(KeyBindings, ABoundKeyActsAsItsActionAndTheOldKeyNoLonger) {
    MyEventReceiver keys;
    KeyBindings bindings;
    bindings.keyboard[Fire] = keySpace;
    bindings.keyboard[MoveLeft] = keyA;
    keys.setBindings(bindings);
    const struct {
        int key;
        int seenAs; // -1: nothing
    } cases[] = {
        {keySpace, KeyX}, {keyA, KeyLeft}, {KeyX, -1}, {KeyLeft, -1}, {KeyRight, KeyRight}, {keyF5, keyF5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        down(keys, c.key);
        // Checks the whole table, so a key that also sets a second code is caught. With seenAs at
        // -1 no code matches, and every entry must be up.
        for (int code = 0; code < MyEventReceiver::keyCount; ++code) {
            EXPECT_EQ(keys.isKeyDown(code), code == c.seenAs) << code;
            EXPECT_EQ(keys.isKeyPressed(code), code == c.seenAs) << code;
        }
        // Release and clear, so the next case starts with nothing held and nothing pressed.
        keys.OnEvent(keyEvent(c.key, false));
        keys.clear();
    }
}

// Each source holds the key on its own: it stays down after the keyboard lets go and comes up only
// when the stick does too.
TEST(KeyBindings, AGamepadAndTheKeyboardHoldAKeyTogether) {
    MyEventReceiver keys;
    down(keys, KeyLeft);
    keys.padEvent(KeyLeft, true, padStickSource);
    keys.OnEvent(keyEvent(KeyLeft, false));
    EXPECT_TRUE(keys.isKeyDown(KeyLeft)) << "the stick still holds it";
    keys.padEvent(KeyLeft, false, padStickSource);
    EXPECT_FALSE(keys.isKeyDown(KeyLeft));
    EXPECT_FALSE(keys.isKeyPressed(KeyLeft));
}

TEST(NameTyping, LettersDigitsAndSignsTypeWhileTheFireKeyKeepsTheGridUntilTyping) {
    MyEventReceiver keys;
    keys.setTextEntry(true);
    press(keys, KeyX, L'x');
    EXPECT_TRUE(keys.isKeyPressed(KeyX)) << "at first X takes the grid's cell";
    EXPECT_EQ(keys.typedCount(), 0);
    up(keys, KeyX);
    keys.clear();

    // The first typed letter switches X from taking a cell to typing. The capital B is kept as a
    // small b.
    press(keys, 'B', L'B');
    press(keys, KeyX, L'x');
    press(keys, '7', L'7');
    // The same key code is sent twice with different characters: the character decides what is
    // typed, not the key.
    press(keys, 0xBD, L'_');
    press(keys, 0xBD, L'-');
    press(keys, KeyC, L'c');   // the pause key types in the name entry
    press(keys, 0xBA, L';');   // not a name character: nothing
    press(keys, KeyEscape, 0x1b);
    // The text is read with its count. Eight presses leave six characters, as the semicolon and
    // Escape add none.
    EXPECT_EQ(std::string(keys.typedText(), keys.typedCount()), "bx7_-c");
    EXPECT_FALSE(keys.isKeyPressed(KeyX));
    EXPECT_FALSE(keys.isKeyPressed(KeyC));
    keys.clear();
    EXPECT_EQ(keys.typedCount(), 0);

    // Typing mode outlasts clear(), and an arrow is what ends it.
    press(keys, KeyLeft);
    press(keys, KeyX, L'x');
    EXPECT_TRUE(keys.isKeyPressed(KeyX)) << "after an arrow X takes the cell again";
    EXPECT_EQ(keys.typedCount(), 0);

    keys.setTextEntry(false);
    keys.clear();
    press(keys, 'B', L'b');
    EXPECT_EQ(keys.typedCount(), 0) << "nothing types outside the name entry";
}

// The captured key is reported by capturedKey() and is not seen as pressed, so Escape can be bound
// without also acting as Escape.
TEST(KeyCapture, TheNextKeyIsKeptInsteadOfActing) {
    MyEventReceiver keys;
    keys.captureNextKey();
    down(keys, KeyEscape);
    EXPECT_FALSE(keys.capturing());
    EXPECT_EQ(keys.capturedKey(), KeyEscape);
    EXPECT_FALSE(keys.isKeyPressed(KeyEscape));
    down(keys, KeyX);
    EXPECT_TRUE(keys.isKeyPressed(KeyX)) << "only one key is captured";
}

TEST(KeyBindings, ValidBindingsRefuseClashesAndFixedKeys) {
    KeyBindings b;
    EXPECT_TRUE(validBindings(b));
    const struct {
        const char* what;
        // In key and button, -1 leaves the default binding alone.
        int action, key, button;
    } cases[] = {
        {"fire on the left key", Fire, KeyLeft, -1},   {"pause on Enter", Pause, keyReturn, -1},
        {"up on F11", MoveUp, keyF11, -1},             {"a code past the table", Fire, 255, -1},
        {"fire on the east button", Fire, -1, PadB},   {"pause on the fire button", Pause, -1, PadA},
        {"a button past the triggers", Fire, -1, padInputCount},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from the defaults each time, so the single change is what makes the bindings
        // invalid. Fire on KeyLeft, for example, clashes with the default key of MoveLeft.
        KeyBindings bad;
        if (c.key >= 0) bad.keyboard[c.action] = c.key;
        if (c.button >= 0) bad.gamepad[c.action] = c.button;
        EXPECT_FALSE(validBindings(bad));
    }
}

} // namespace
