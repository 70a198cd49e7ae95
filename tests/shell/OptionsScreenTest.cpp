// The options screen with the keyboard: reached from the settings' new row, every row's change,
// a key refused when another action or a fixed meaning has it, defaults back, and the file
// written on leaving.
#include "HeadlessGame.h"

#include "persist/PlayerOptions.h"
#include "shell/OptionsScreen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace vc;

int alphaOf(const irr::gui::IGUIImage* image) { return static_cast<int>(image->getColor().getAlpha()); }
irr::core::position2di at(const irr::gui::IGUIImage* image) { return image->getRelativePosition().UpperLeftCorner; }

class OptionsScreen : public ::testing::Test {
protected:
    // Goes the way a player does: 128 frames for the fade-in, Down and X into the settings, then
    // three times Down from row 0 to row 3. Sounds are forgotten before the last X, so only the
    // beep of opening the options is left.
    OptionsScreen() : game(vctest::GameStart{}) {
        game.frames(128, 16);
        press(KeyDown);
        press(KeyX); // the settings
        press(KeyDown);
        press(KeyDown);
        press(KeyDown); // below back
        game.sound().forget();
        press(KeyX);
    }
    void press(int key) {
        game.tap(key);
        game.frame(16);
    }
    void pressTimes(int key, int times) {
        for (int i = 0; i < times; ++i) press(key);
    }
    // Walks with real key presses, one frame each, so it needs Up and Down to work as bound. The
    // count limits both loops: a cursor that is stuck ends them and fails the check. That check
    // leaves only this helper, and the calling test goes on.
    void toRow(int row) {
        for (int i = 0; i < optionsRowCount && w.optionsCursor < row; ++i) press(KeyDown);
        for (int i = 0; i < optionsRowCount && w.optionsCursor > row; ++i) press(KeyUp);
        ASSERT_EQ(w.optionsCursor, row);
    }
    std::wstring message() {
        wchar_t text[96];
        optionsMessageText(w, text, 96);
        return text;
    }

    // Declared before the world reference, which is initialised from it.
    vctest::HeadlessGame game;
    World& w = game.world();
};

TEST_F(OptionsScreen, ComesOverTheSettingsAndGoesBackToThemSaving) {
    ASSERT_EQ(w.gameState, GameState::Options);
    EXPECT_EQ(game.sound().effects(), std::vector<std::string>{"resources/beep.wav"});
    // The settings images and the menu cursor are hidden while the options are open, and the loop
    // further down expects them back.
    for (auto* image : {w.settingsImage, w.musicMarkImage, w.soundMarkImage, w.menuCursorImage})
        EXPECT_EQ(alphaOf(image), 0);
    EXPECT_EQ(alphaOf(w.logoImage), 254) << "the logo stays behind the panel";

    toRow(OptionsBackRow);
    press(KeyX);
    ASSERT_EQ(w.gameState, GameState::Settings);
    for (auto* image : {w.settingsImage, w.musicMarkImage, w.soundMarkImage, w.menuCursorImage})
        EXPECT_EQ(alphaOf(image), 255);
    EXPECT_EQ(w.settingsCursor, 3);
    EXPECT_EQ(at(w.menuCursorImage), irr::core::position2di(248, 388));
    // Nothing was changed, yet leaving writes the file, here with the default options.
    EXPECT_EQ(vctest::readFileBytes(game.dir().file("options")), playerOptionsBytes(PlayerOptions{}));

    // Escape backs out of the settings from any row, as X on back does.
    press(KeyUp);
    press(KeyUp);
    // Two steps up from row 3 lead to row 1, the sound row, so Escape is tried away from the back
    // row.
    press(KeyEscape);
    EXPECT_EQ(w.gameState, GameState::Menu);
    EXPECT_EQ(at(w.menuCursorImage), irr::core::position2di(170, 388)) << "back on the settings item";
}

// The cases build on each other, each starting from the value the one before it left. Music volume
// goes down 3 steps to 7, then 20 more presses hold it at the minimum and 20 the other way at the
// maximum: values stop at the ends and do not wrap.
TEST_F(OptionsScreen, EveryValueRowStepsWithinItsRange) {
    const struct {
        int row;
        int key;
        int times;
        // A pointer to the member the row changes, so one loop can check different options.
        int PlayerOptions::*field;
        int expected;
    } cases[] = {
        {MusicVolumeRow, KeyLeft, 3, &PlayerOptions::musicVolume, 7},
        {MusicVolumeRow, KeyLeft, 20, &PlayerOptions::musicVolume, minVolume},
        {MusicVolumeRow, KeyRight, 20, &PlayerOptions::musicVolume, volumeSteps},
        {EffectsVolumeRow, KeyLeft, 4, &PlayerOptions::effectsVolume, 6},
        {FrameCapRow, KeyRight, 2, &PlayerOptions::frameCap, 60},
        {FrameCapRow, KeyRight, 9, &PlayerOptions::frameCap, frameCapUnlimited},
        {FrameCapRow, KeyLeft, 9, &PlayerOptions::frameCap, frameCapFollowDisplay},
        {WindowScaleRow, KeyRight, 2, &PlayerOptions::windowScale, 3},
        {WindowScaleRow, KeyRight, 5, &PlayerOptions::windowScale, maxWindowScale},
        {WindowScaleRow, KeyLeft, 5, &PlayerOptions::windowScale, minWindowScale},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " key " << c.key << " times " << c.times);
        toRow(c.row);
        pressTimes(c.key, c.times);
        EXPECT_EQ(w.playerOptions.*c.field, c.expected);
    }
    // The levels must have reached the sound engine as well: music was left at its highest step,
    // effects at 6.
    EXPECT_FLOAT_EQ(game.sound().musicLevel, 1.0f);
    EXPECT_FLOAT_EQ(game.sound().effectsLevel, volumeGain(6));
    // The full screen row answers to both keys: Right turns it on, and X then turns it off again.
    toRow(FullScreenRow);
    press(KeyRight);
    EXPECT_TRUE(w.playerOptions.fullScreen);
    press(KeyX);
    EXPECT_FALSE(w.playerOptions.fullScreen);
}

TEST_F(OptionsScreen, KeysAreBoundRefusedWhenTakenAndRestored) {
    const int keySpace = 0x20, keyA = 'A';
    // The binding rows follow FirstBindingRow in the order of the actions, so adding the action
    // gives its row.
    toRow(FirstBindingRow + Fire);
    press(KeyX);
    ASSERT_EQ(w.optionsCapture, CapturingKey);
    EXPECT_EQ(message(), L"PRESS A KEY FOR FIRE   (ITS OWN KEY KEEPS IT)");
    // Two things follow from this press: Space becomes the key for Fire, and from the next frame
    // it is also the key that chooses a row.
    press(keySpace);
    EXPECT_EQ(w.playerOptions.keys.keyboard[Fire], keySpace);
    EXPECT_EQ(w.optionsCapture, NoCapture);

    // Space now chooses and X does nothing; Escape (give up's key) is taken, Enter keeps its own
    // meaning. (F11 never comes this far: the display keys take it before any screen.)
    const struct {
        int action;
        int key;
        const wchar_t* said;
    } refusals[] = {
        {MoveLeft, KeyEscape, L"ESCAPE IS ALREADY USED FOR GIVE UP"},
        {Pause, keySpace, L"SPACE IS ALREADY USED FOR FIRE"},
        {MoveUp, keyReturn, L"ENTER KEEPS ITS OWN MEANING: CHOOSE ANOTHER KEY"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.key);
        toRow(FirstBindingRow + r.action);
        press(KeyX);
        // If X still chose, a capture would have begun here and the next Space would be taken as
        // the new key.
        EXPECT_EQ(w.optionsCapture, NoCapture) << "X no longer chooses";
        press(keySpace);
        ASSERT_EQ(w.optionsCapture, CapturingKey);
        press(r.key);
        EXPECT_EQ(message(), r.said);
        // A refused key must not be stored, not even for the time the message is shown.
        EXPECT_TRUE(validBindings(w.playerOptions.keys));
    }
    // F11 switches the display while a key is awaited; the action's own key then keeps it.
    toRow(FirstBindingRow + MoveUp);
    press(keySpace);
    press(keyF11);
    EXPECT_EQ(w.optionsCapture, CapturingKey);
    // Up is already the key of MoveUp, so this is no clash: the capture ends without a message and
    // the binding stays.
    press(KeyUp);
    EXPECT_EQ(w.optionsCapture, NoCapture);
    EXPECT_EQ(w.optionsMessage, NoMessage);
    EXPECT_EQ(w.playerOptions.keys.keyboard[MoveUp], KeyUp);

    toRow(FirstBindingRow + MoveLeft);
    press(keySpace);
    press(keyA);
    EXPECT_EQ(w.playerOptions.keys.keyboard[MoveLeft], keyA);
    // The old Left arrow no longer moves the cursor; A does.
    press(KeyLeft);
    EXPECT_EQ(w.optionsCursor, FirstBindingRow + MoveLeft);
    press(KeyDown);
    EXPECT_EQ(w.optionsCursor, FirstBindingRow + MoveLeft + 1);

    toRow(DefaultKeysRow);
    press(keySpace);
    // Covers the gamepad's buttons as well as the keys, since the whole set is compared with a
    // fresh one.
    EXPECT_TRUE(w.playerOptions.keys == KeyBindings{});
    EXPECT_EQ(message(), L"EVERY KEY AND BUTTON IS BACK TO ITS DEFAULT");
    // The row below the defaults is back, and both keys used here work again only because the
    // bindings were just restored.
    press(KeyDown);
    press(KeyX); // X chooses again: back
    EXPECT_EQ(w.gameState, GameState::Settings);
}

// Escape is the default key of GiveUp, so while that row awaits a key it is kept as the binding
// and does not close the screen.
TEST_F(OptionsScreen, AKeyAwaitedTakesEscapeAndItsOwnKeyKeepsIt) {
    toRow(FirstBindingRow + GiveUp);
    press(KeyX);
    press(KeyEscape);
    EXPECT_EQ(w.gameState, GameState::Options) << "Escape is the key awaited, not a way out";
    EXPECT_EQ(w.optionsMessage, NoMessage);
    EXPECT_TRUE(w.playerOptions.keys == KeyBindings{});
    // Without a gamepad, no button is awaited.
    press(KeyRight);
    // Right moved from the key to the button of the same action. Choosing it without a gamepad
    // gives a message and starts no capture, which is why the Escape below leaves the screen.
    press(KeyX);
    EXPECT_EQ(w.optionsCapture, NoCapture);
    EXPECT_EQ(message(), L"CONNECT A GAMEPAD TO CHOOSE ITS BUTTONS");
    press(KeyEscape);
    EXPECT_EQ(w.gameState, GameState::Settings);
}

TEST_F(OptionsScreen, DrawsOnTheNullDriverWithoutFonts) {
    World& world = w;
    // Both fonts are taken away before drawing, so each row's frame has to cope with null fonts.
    world.font = nullptr;
    world.font2 = nullptr;
    for (int row = 0; row < optionsRowCount; ++row) {
        // Set directly, not by key presses, so each row is drawn as the selected one whatever the
        // keys do. The test passes if no frame crashes.
        world.optionsCursor = static_cast<std::uint8_t>(row);
        game.frame(16);
    }
    SUCCEED();
}

} // namespace
