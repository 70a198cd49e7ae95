// Gamepads through SDL's virtual joysticks, a real game controller as far as the game can tell:
// attached after the game started (hot-plugging), driving the real frame on the NULL device.
#include "HeadlessGame.h"

#include "persist/GameOverScreen.h"
#include "persist/PlayerOptions.h"
#include "shell/Gamepads.h"
#include "shell/OptionsScreen.h"
#include "stage/GameRules.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using vc::GameState;

constexpr int frameMs = 16;

// A controller with every button and axis of SDL's standard layout, its buttons and axes in
// SDL's order.
class VirtualPad {
public:
    VirtualPad() {
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
        if (index < 0) return;
        instance = SDL_JoystickGetDeviceInstanceID(index);
        joystick = SDL_JoystickOpen(index);
    }
    ~VirtualPad() { unplug(); }
    bool attached() const { return joystick != nullptr; }

    void set(int button, bool down) { SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0); }
    void axis(int which, int value) { SDL_JoystickSetVirtualAxis(joystick, which, static_cast<Sint16>(value)); }
    void unplug() {
        if (!joystick) return;
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == instance) SDL_JoystickDetachVirtual(i);
    }

private:
    SDL_Joystick* joystick = nullptr;
    SDL_JoystickID instance = -1;
};

class Gamepad : public ::testing::Test {
protected:
    Gamepad() : game(vctest::GameStart{}) {
        // Nothing listens there: the score exchanges fail at once.
        setenv("VELMOR_SCORE_SERVICE", "127.0.0.1:1", 1);
        if (pads.available()) world().gamepads = &pads;
    }
    void SetUp() override {
        ASSERT_TRUE(pads.available()) << "SDL's game controllers did not start";
        ASSERT_TRUE(pad.attached()) << SDL_GetError();
        game.frame(frameMs); // the pad comes in as a new device
        ASSERT_EQ(pads.connected(), 1);
    }
    vc::World& world() { return game.world(); }

    // A press seen by the next frame's logic, released after it.
    void press(int button) {
        pad.set(button, true);
        game.frame(frameMs);
        pad.set(button, false);
        game.frame(frameMs);
    }
    void pressTimes(int button, int times) {
        for (int i = 0; i < times; ++i) press(button);
    }
    void framesUntil(GameState state, int limit) {
        for (int i = 0; i < limit && world().gameState != state; ++i) game.frame(frameMs);
        ASSERT_EQ(world().gameState, state);
    }

    vctest::HeadlessGame game;
    vc::Gamepads pads;
    VirtualPad pad;
};

TEST_F(Gamepad, FromTheMenuIntoAStageAndBackThroughTheNameEntry) {
    game.frames(130, frameMs); // the menu fades in
    press(vc::PadA);
    ASSERT_TRUE(world().menuLeaving);
    framesUntil(GameState::Play, 400);
    game.frames(200, frameMs); // the stage fades in

    // The d-pad and the stick fly, the south button fires.
    const float startX = world().playerShip->getPosition().X;
    pad.set(vc::PadDpadLeft, true);
    game.frames(20, frameMs);
    pad.set(vc::PadDpadLeft, false);
    const float afterDpad = world().playerShip->getPosition().X;
    EXPECT_NE(afterDpad, startX);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
    game.frames(20, frameMs);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    game.frame(frameMs);
    EXPECT_NE(world().playerShip->getPosition().X, afterDpad);
    const int shotsBefore = world().statBulletsShot;
    pad.set(vc::PadA, true);
    game.frames(30, frameMs);
    pad.set(vc::PadA, false);
    game.frame(frameMs);
    EXPECT_GT(world().statBulletsShot, shotsBefore);

    // Neither the back button nor the east one gives up in flight: one press never does.
    press(vc::PadBack);
    press(vc::PadB);
    EXPECT_EQ(world().health, vc::fullHealth);
    EXPECT_FALSE(world().paused);
    // Start pauses; the back button out of the pause gives up.
    press(vc::PadStart);
    EXPECT_TRUE(world().paused);
    press(vc::PadBack);
    EXPECT_FALSE(world().paused);
    EXPECT_LE(world().health, 0);
    framesUntil(GameState::GameOver, 3000);

    // The name entry with the gamepad alone: the d-pad moves, A takes, B deletes.
    world().nameCursor = 0;
    pressTimes(vc::PadDpadRight, 2); // "c"
    press(vc::PadA);
    press(vc::PadDpadDown);          // "m"
    press(vc::PadA);
    press(vc::PadA);
    press(vc::PadB);
    EXPECT_STREQ(world().playerName, "cm");
    EXPECT_EQ(world().gameState, GameState::GameOver) << "B never leaves the name entry";
    world().nameCursor = vc::okCell;
    press(vc::PadA);
    EXPECT_EQ(world().gameState, GameState::Menu);
    EXPECT_EQ(vctest::readFileBytes(game.dir().file("pname")), std::string("\x02" "cm"));
}

TEST_F(Gamepad, SettingsOptionsAndScoresWithTheGamepadAlone) {
    game.frames(130, frameMs);
    press(vc::PadDpadDown); // the settings item
    press(vc::PadA);
    ASSERT_EQ(world().gameState, GameState::Settings);
    press(vc::PadDpadRight); // music off
    EXPECT_FALSE(world().musicOn);
    pressTimes(vc::PadDpadDown, 3);
    press(vc::PadA);
    ASSERT_EQ(world().gameState, GameState::Options);

    // Effects down two steps.
    press(vc::PadDpadDown);
    pressTimes(vc::PadDpadLeft, 2);
    EXPECT_EQ(world().playerOptions.effectsVolume, vc::volumeSteps - 2);
    EXPECT_FLOAT_EQ(game.sound().effectsLevel, vc::volumeGain(vc::volumeSteps - 2));

    // Fire onto Y, on the gamepad column of the fire row.
    while (world().optionsCursor < vc::FirstBindingRow + vc::Fire) press(vc::PadDpadDown);
    press(vc::PadDpadRight);
    press(vc::PadA);
    ASSERT_EQ(world().optionsCapture, vc::CapturingButton);
    press(vc::PadY);
    EXPECT_EQ(world().playerOptions.keys.gamepad[vc::Fire], vc::PadY);
    EXPECT_EQ(world().optionsCapture, vc::NoCapture);

    // Pause onto Y as well (Y chooses now): refused, and said so.
    press(vc::PadDpadDown);
    press(vc::PadY);
    ASSERT_EQ(world().optionsCapture, vc::CapturingButton);
    press(vc::PadY);
    EXPECT_EQ(world().playerOptions.keys.gamepad[vc::Pause], vc::PadStart);
    EXPECT_EQ(world().optionsMessage, vc::ButtonInUseMessage);
    wchar_t said[96];
    vc::optionsMessageText(world(), said, 96);
    EXPECT_EQ(std::wstring(said), L"Y IS ALREADY USED FOR FIRE");
    // B cancels a capture, then backs out of the screen, saving the options.
    press(vc::PadY);
    press(vc::PadB);
    EXPECT_EQ(world().optionsCapture, vc::NoCapture);
    EXPECT_EQ(world().gameState, GameState::Options);
    press(vc::PadB);
    ASSERT_EQ(world().gameState, GameState::Settings);
    const vc::PlayerOptions saved = vc::playerOptionsFrom(vctest::readFileBytes(game.dir().file("options")));
    EXPECT_EQ(saved.keys.gamepad[vc::Fire], vc::PadY);
    EXPECT_EQ(saved.effectsVolume, vc::volumeSteps - 2);

    // Y now chooses: B backs out of the settings (saved), Y opens the scores, B comes back.
    press(vc::PadB);
    ASSERT_EQ(world().gameState, GameState::Menu);
    EXPECT_EQ(vctest::readFileBytes(game.dir().file("settings")), std::string("\x00\x01", 2));
    press(vc::PadDpadUp);
    press(vc::PadDpadRight); // the scores item
    press(vc::PadA);
    EXPECT_EQ(world().gameState, GameState::Menu) << "A is no longer the fire button";
    press(vc::PadY);
    ASSERT_EQ(world().gameState, GameState::Highscores);
    press(vc::PadB);
    EXPECT_EQ(world().gameState, GameState::Menu);
}

TEST_F(Gamepad, AHeldDirectionStepsTheScreensAgainAtAnyFrameRate) {
    game.frames(130, frameMs);
    press(vc::PadDpadDown);
    press(vc::PadA);
    pressTimes(vc::PadDpadDown, 3);
    press(vc::PadA);
    ASSERT_EQ(world().gameState, GameState::Options);
    // Held for some 650 ms: the press, then again after 400 ms and every 90 ms.
    const struct {
        int frameTime, frames;
        bool stick;
    } cases[] = {{16, 40, false}, {100, 7, false}, {16, 40, true}, {5, 130, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameTime << " ms frames, stick " << c.stick);
        world().optionsCursor = vc::MusicVolumeRow;
        if (c.stick) pad.axis(SDL_CONTROLLER_AXIS_LEFTY, 30000);
        else pad.set(vc::PadDpadDown, true);
        game.frames(c.frames, c.frameTime);
        EXPECT_EQ(world().optionsCursor, 4);
        pad.axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
        pad.set(vc::PadDpadDown, false);
        game.frame(frameMs);
    }
}

TEST_F(Gamepad, UnpluggedWhileHeldLetsGoAndTheStickHasHysteresis) {
    const struct {
        int value;
        bool left, right;
    } stick[] = {
        {-20000, true, false}, {-12000, true, false}, {-5000, false, false},
        {12000, false, false}, {17000, false, true},  {9000, false, true}, {0, false, false},
    };
    for (const auto& s : stick) {
        SCOPED_TRACE(s.value);
        pad.axis(SDL_CONTROLLER_AXIS_LEFTX, s.value);
        game.frame(frameMs);
        EXPECT_EQ(game.receiver().isKeyDown(vc::KeyLeft), s.left);
        EXPECT_EQ(game.receiver().isKeyDown(vc::KeyRight), s.right);
    }
    pad.set(vc::PadDpadUp, true);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, -30000);
    game.frame(frameMs);
    EXPECT_TRUE(game.receiver().isKeyDown(vc::KeyUp));
    EXPECT_TRUE(game.receiver().isKeyDown(vc::KeyLeft));
    pad.unplug();
    game.frame(frameMs);
    EXPECT_EQ(pads.connected(), 0);
    EXPECT_FALSE(game.receiver().isKeyDown(vc::KeyUp));
    EXPECT_FALSE(game.receiver().isKeyDown(vc::KeyLeft));
}

} // namespace
