#pragma once
// The options screen, reached from the settings: volumes, the frame cap, full screen, the
// window's scale, and every action's key and gamepad button.
#include "stage/World.h"

namespace vc {

enum OptionsRow : std::uint8_t {
    MusicVolumeRow,
    EffectsVolumeRow,
    FrameCapRow,
    FullScreenRow,
    WindowScaleRow,
    FirstBindingRow, // one row per action, in GameAction's order
    DefaultKeysRow = FirstBindingRow + gameActionCount,
    OptionsBackRow,
    optionsRowCount,
};

enum OptionsColumn : std::uint8_t { KeyboardColumn = 0, GamepadColumn = 1 };
enum OptionsCapture : std::uint8_t { NoCapture = 0, CapturingKey = 1, CapturingButton = 2 };
// What the line under the rows says.
enum OptionsMessage : std::uint8_t {
    NoMessage,
    PressKeyMessage,       // waiting for the key of optionsMessageAction
    PressButtonMessage,    // waiting for its button
    KeyInUseMessage,       // optionsMessageInput is optionsMessageAction's already
    ButtonInUseMessage,
    KeyKeptMessage,        // optionsMessageInput has a fixed meaning
    ButtonKeptMessage,
    DefaultKeysMessage,    // the bindings went back to their defaults
    NoGamepadMessage,      // a button was asked for with no gamepad connected
};

// From the settings' options row.
void enterOptions(World& world);
void optionsStep(World& world);
// The rows and the line under them, over the logo.
void drawOptions(World& world);

// Gives the sound engine the world's volume steps, and the receiver its key bindings.
void applySoundLevels(World& world);
void applyKeyBindings(World& world);

// The text of the message line, for the drawing and for checks.
void optionsMessageText(const World& world, wchar_t* out, int size);

} // namespace vc
