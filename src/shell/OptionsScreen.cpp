/*
 * Runs and draws the options screen, whose cursor, column, capture and message all live in World.
 * enterOptions resets them, optionsStep then turns the frame's key presses into changes of
 * playerOptions, and drawOptions shows what the step left without changing it. Sound, display and
 * keyboard changes are applied as they are made, but the options are saved only on leaving.
 * Choosing a binding row starts a capture, and until that ends optionsStep does nothing but wait
 * for it.
 */
#include "shell/OptionsScreen.h"

#include "persist/PlayerOptions.h"
#include "screens/InterfaceColours.h"
#include "shell/DisplayMode.h"
#include "shell/Gamepads.h"
#include "shell/GuiImages.h"
#include "shell/MyEventReceiver.h"
#include "shell/SoundEffects.h"
#include "shell/SoundEngine.h"

#include <cwchar>

namespace vc {

namespace {

using irr::core::recti;
using irr::video::SColor;

// The settings' images, which the options screen covers, and the settings' own highlight.
void setSettingsShown(World& world, bool shown) {
    // Only the alpha changes, so leaving the options brings the same images back with one call.
    const int alpha = shown ? 255 : 0;
    setAlpha(world.settingsImage, alpha);
    setAlpha(world.musicMarkImage, alpha);
    setAlpha(world.soundMarkImage, alpha);
    setAlpha(world.menuCursorImage, alpha);
}

// The receiver files a bound key under its action's code, so a test for such a code still works
// after the player moves the action to another key.
bool pressed(const World& world, int key) { return world.receiver->isKeyPressed(key); }

// The defaults overwrite the action and input of the message before, so a plain message carries
// none.
void say(World& world, OptionsMessage message, int action = -1, int input = 0) {
    world.optionsMessage = message;
    world.optionsMessageAction = static_cast<std::int8_t>(action);
    world.optionsMessageInput = input;
}

// Binding rows follow the order of the actions, so the third of them gives action 2. The result is
// an action only while onBindingRow holds.
int bindingAction(const World& world) { return world.optionsCursor - FirstBindingRow; }
bool onBindingRow(const World& world) {
    return world.optionsCursor >= FirstBindingRow && world.optionsCursor < DefaultKeysRow;
}

void leaveOptions(World& world) {
    playEffect(world, chooseBeepFile);
    savePlayerOptions(world);
    setSettingsShown(world, true);
    world.gameState = GameState::Settings;
}

// What binding differs in between the keyboard's column and the gamepad's.
struct BindingColumn {
    // A pointer to member, which lets bind() work on either device's list inside the same
    // KeyBindings.
    ActionInputs KeyBindings::*inputs;
    bool (*bindable)(int input);
    OptionsMessage kept, inUse;
};
const BindingColumn keyboardBindings{&KeyBindings::keyboard, bindableKey, KeyKeptMessage, KeyInUseMessage};
const BindingColumn gamepadBindings{&KeyBindings::gamepad, bindablePadInput, ButtonKeptMessage, ButtonInUseMessage};

// The key (or button) for the action under the cursor: refused when another action has it or it
// has a meaning of its own; the action's own key keeps it.
void bind(World& world, const BindingColumn& column, int input) {
    const int action = bindingAction(world);
    ActionInputs& inputs = world.playerOptions.keys.*column.inputs;
    // Clears the "press a key" prompt first, so it is gone even when the choice changes nothing.
    say(world, NoMessage);
    // The action's own input has to return before the checks, or the search below would find it in
    // use by this very action.
    if (input == inputs[action]) return;
    if (!column.bindable(input)) return say(world, column.kept, action, input);
    // One input may serve one action only: the receiver's table has room for a single action per
    // key.
    for (int other = 0; other < gameActionCount; ++other)
        if (inputs[other] == input) return say(world, column.inUse, other, input);
    inputs[action] = input;
    applyKeyBindings(world);
    playEffect(world, chooseBeepFile);
}

// Ends the wait on both devices, whichever was awaited. The receiver forgets its captured key
// here, so callers read the result first.
void stopCapture(World& world) {
    world.receiver->stopCapture();
    if (world.gamepads) world.gamepads->stopCapture();
    world.optionsCapture = NoCapture;
}

// While a key is awaited, the other device's back (the east button, or Escape) cancels.
void captureStep(World& world) {
    if (world.optionsCapture == CapturingKey) {
        // The receiver stops capturing by itself once a key has gone down, so false here means
        // that a key is ready.
        if (!world.receiver->capturing()) {
            // Must come before stopCapture, which sets the captured key back to -1.
            const int key = world.receiver->capturedKey();
            stopCapture(world);
            bind(world, keyboardBindings, key);
        } else if (pressed(world, KeyEscape)) {
            // An Escape typed on the keyboard would have been captured rather than marked as
            // pressed, so this one comes from a gamepad.
            stopCapture(world);
            say(world, NoMessage);
        }
        return;
    }
    Gamepads* pads = world.gamepads;
    if (pads && !pads->capturing()) {
        // Both answers are read before stopCapture reaches the gamepads.
        const int button = pads->capturedButton();
        const bool cancelled = pads->captureCancelled();
        stopCapture(world);
        // A negative button means that none was given, and it ends the wait like a cancel, with
        // the binding unchanged.
        if (cancelled || button < 0) say(world, NoMessage);
        else bind(world, gamepadBindings, button);
    } else if (!pads || pressed(world, KeyEscape)) {
        // Reached by Escape, or when there is no Gamepads object: no button could then arrive, and
        // the screen would wait without end.
        stopCapture(world);
        say(world, NoMessage);
    }
}

void startCapture(World& world) {
    const int action = bindingAction(world);
    // Refused before anything is started, since with no gamepad connected there is nothing to
    // press.
    if (world.optionsColumn == GamepadColumn && (!world.gamepads || world.gamepads->connected() == 0))
        return say(world, NoGamepadMessage);
    playEffect(world, chooseBeepFile);
    if (world.optionsColumn == KeyboardColumn) {
        world.receiver->captureNextKey();
        world.optionsCapture = CapturingKey;
        say(world, PressKeyMessage, action);
    } else {
        if (world.gamepads) world.gamepads->captureNextButton();
        world.optionsCapture = CapturingButton;
        say(world, PressButtonMessage, action);
    }
}

// The volume a volume row shows and steps.
int& volumeOnRow(PlayerOptions& options, int row) {
    // Any row but the music's gives the effects volume, so callers must pass one of the two volume
    // rows. The reference lets stepValue write through it.
    return row == MusicVolumeRow ? options.musicVolume : options.effectsVolume;
}

// Left and Right on a value row: one step, held at the ends. True when the value changed.
bool stepValue(World& world, int direction) {
    PlayerOptions& options = world.playerOptions;
    // Writes the value only when the step stays inside the range: index 0 with direction -1 gives
    // -1, which is below 0, so the value stays and the caller hears false.
    const auto stepped = [direction](int& value, int low, int high) {
        const int next = value + direction;
        if (next < low || next > high) return false;
        value = next;
        return true;
    };
    switch (world.optionsCursor) {
    case MusicVolumeRow:
    case EffectsVolumeRow:
        if (!stepped(volumeOnRow(options, world.optionsCursor), minVolume, volumeSteps)) return false;
        applySoundLevels(world);
        return true;
    case FrameCapRow: {
        // The file only ever gives one of the choices; anything else steps from the first.
        int index = frameCapIndex(options.frameCap);
        // For a cap that is not among the choices, Right therefore sets choice 1, while Left finds
        // no step below 0 and leaves the odd value as it is.
        if (index < 0) index = 0;
        if (!stepped(index, 0, frameCapChoiceCount - 1)) return false;
        options.frameCap = frameCapChoices[index];
        return true;
    }
    case FullScreenRow:
        // With two states there is no end to stop at, so Left and Right both flip it and a change
        // is always reported.
        options.fullScreen = !options.fullScreen;
        applyDisplayOptions(world);
        return true;
    case WindowScaleRow:
        if (!stepped(options.windowScale, minWindowScale, maxWindowScale)) return false;
        applyDisplayOptions(world);
        return true;
    // Binding rows, the default keys and the way back have no value to step.
    default: return false;
    }
}

void choose(World& world) {
    if (onBindingRow(world)) return startCapture(world);
    switch (world.optionsCursor) {
    case DefaultKeysRow:
        // A fresh KeyBindings replaces the keyboard's and the gamepad's lists together.
        world.playerOptions.keys = KeyBindings{};
        applyKeyBindings(world);
        playEffect(world, chooseBeepFile);
        say(world, DefaultKeysMessage);
        break;
    case OptionsBackRow: leaveOptions(world); break;
    case FullScreenRow:
        // The direction makes no difference on this row; the step just flips the setting and
        // applies it.
        stepValue(world, +1);
        playEffect(world, stepBeepFile);
        break;
    // The volumes, the frame cap and the window size change with Left and Right only.
    default: break;
    }
}

} // namespace

void applySoundLevels(World& world) {
    // Without a sound engine the levels just stay in the options.
    if (!world.soundEngine) return;
    world.soundEngine->setVolumeLevels(volumeGain(world.playerOptions.musicVolume),
                                       volumeGain(world.playerOptions.effectsVolume));
}

void applyKeyBindings(World& world) {
    // The receiver reads only the keyboard's list from these bindings.
    if (world.receiver) world.receiver->setBindings(world.playerOptions.keys);
}

void enterOptions(World& world) {
    playEffect(world, chooseBeepFile);
    setSettingsShown(world, false);
    // The screen opens on the first row each time, with nothing left from an earlier visit.
    world.optionsCursor = MusicVolumeRow;
    world.optionsColumn = KeyboardColumn;
    world.optionsCapture = NoCapture;
    say(world, NoMessage);
    world.gameState = GameState::Options;
}

void optionsStep(World& world) {
    // A running capture gets the frame to itself. Otherwise the Escape that cancels it would also
    // leave the screen, and arrows would move the cursor off the row being bound.
    if (world.optionsCapture != NoCapture) return captureStep(world);
    if (pressed(world, KeyEscape)) return leaveOptions(world);

    const std::uint8_t rowBefore = world.optionsCursor;
    // The cursor stops at both ends instead of wrapping. It is unsigned, so without the test
    // against 0 a step up from the first row would give 255. Down wins when both are pressed.
    if (pressed(world, KeyDown) && world.optionsCursor + 1 < optionsRowCount) ++world.optionsCursor;
    else if (pressed(world, KeyUp) && world.optionsCursor > 0) --world.optionsCursor;
    if (world.optionsCursor != rowBefore) {
        playEffect(world, stepBeepFile);
        // A message belongs to the row it arose on, so it goes when the cursor moves.
        if (world.optionsMessage != NoMessage) say(world, NoMessage);
    }

    // Right wins when both are pressed in one frame.
    const int direction = pressed(world, KeyRight) ? +1 : pressed(world, KeyLeft) ? -1 : 0;
    if (direction != 0) {
        if (onBindingRow(world)) {
            // Each direction names its column outright, so pressing Right in the gamepad's column
            // changes nothing and makes no sound.
            const std::uint8_t column = direction > 0 ? GamepadColumn : KeyboardColumn;
            if (column != world.optionsColumn) {
                world.optionsColumn = column;
                playEffect(world, stepBeepFile);
            }
        } else if (stepValue(world, direction)) {
            playEffect(world, stepBeepFile);
        }
    }
    // Comes after the moves, so it acts on the row and column reached in this same frame.
    if (pressed(world, KeyX)) choose(world);
}

// Writes the line for the current message into out, where size counts wide characters, not bytes.
void optionsMessageText(const World& world, wchar_t* out, int size) {
    const auto n = static_cast<std::size_t>(size);
    wchar_t input[32];
    // This is -1 for messages set without an action, so only the cases whose message comes with
    // one may pass it to actionName.
    const int action = world.optionsMessageAction;
    switch (world.optionsMessage) {
    case PressKeyMessage:
        std::swprintf(out, n, L"PRESS A KEY FOR %ls   (ITS OWN KEY KEEPS IT)", actionName(action));
        return;
    case PressButtonMessage:
        std::swprintf(out, n, L"PRESS A BUTTON FOR %ls   (B OR ESCAPE CANCELS)", actionName(action));
        return;
    case KeyInUseMessage:
        keyName(world.optionsMessageInput, input, 32);
        std::swprintf(out, n, L"%ls IS ALREADY USED FOR %ls", input, actionName(action));
        return;
    case ButtonInUseMessage:
        padInputName(world.optionsMessageInput, input, 32);
        std::swprintf(out, n, L"%ls IS ALREADY USED FOR %ls", input, actionName(action));
        return;
    case KeyKeptMessage:
        keyName(world.optionsMessageInput, input, 32);
        std::swprintf(out, n, L"%ls KEEPS ITS OWN MEANING: CHOOSE ANOTHER KEY", input);
        return;
    case ButtonKeptMessage:
        padInputName(world.optionsMessageInput, input, 32);
        std::swprintf(out, n, L"%ls ALWAYS GOES BACK: CHOOSE ANOTHER BUTTON", input);
        return;
    case DefaultKeysMessage: std::swprintf(out, n, L"EVERY KEY AND BUTTON IS BACK TO ITS DEFAULT"); return;
    case NoGamepadMessage: std::swprintf(out, n, L"CONNECT A GAMEPAD TO CHOOSE ITS BUTTONS"); return;
    default: break;
    }
    // NoMessage ends here: the text becomes empty, so drawOptions can write it without asking
    // first.
    if (size > 0) out[0] = 0;
}

// ---- Drawing ----

namespace {

using colours::accent;
using colours::accentDim;
using colours::heading;
using colours::label;
using colours::warm;
// The first number is the alpha. The highlight marks the chosen cell, and the much fainter band
// marks the rest of a binding row.
const SColor highlight(90, 255, 255, 255);
const SColor rowBand(28, 255, 255, 255);

constexpr int panelX1 = 60, panelY1 = 18, panelX2 = 580, panelY2 = 466;
// Labels start at 90, values and keyboard keys share the column at 296, and gamepad buttons start
// at 428.
constexpr int labelX = 90, valueX = 296, padX = 428, rowRight = 566;
constexpr int rowHeight = 22;

// Rows stand in three blocks: row 2 lies at 78 + 2 * 22 = 122, the first binding at 216 and the
// default keys at 382. The binding block has room for seven rows, the last at 348; an eighth would
// lie at 370, only 12 above the next block.
int rowY(int row) {
    if (row < FirstBindingRow) return 78 + rowHeight * row;
    if (row < DefaultKeysRow) return 216 + rowHeight * (row - FirstBindingRow);
    return 382 + rowHeight * (row - DefaultKeysRow);
}

void write(World& world, irr::gui::IGUIFont* font, const wchar_t* text, int x, int y, SColor colour) {
    // A font that is not there leaves the text out, so callers pass theirs untested.
    if (font) font->draw(text, recti(x, y, x + 460, y + 30), colour);
}

void frameLines(irr::video::IVideoDriver* driver, const recti& r, SColor colour) {
    using irr::core::position2di;
    driver->draw2DLine(position2di(r.UpperLeftCorner.X, r.UpperLeftCorner.Y),
                       position2di(r.LowerRightCorner.X, r.UpperLeftCorner.Y), colour);
    driver->draw2DLine(position2di(r.UpperLeftCorner.X, r.LowerRightCorner.Y),
                       position2di(r.LowerRightCorner.X, r.LowerRightCorner.Y), colour);
    driver->draw2DLine(position2di(r.UpperLeftCorner.X, r.UpperLeftCorner.Y),
                       position2di(r.UpperLeftCorner.X, r.LowerRightCorner.Y), colour);
    driver->draw2DLine(position2di(r.LowerRightCorner.X, r.UpperLeftCorner.Y),
                       position2di(r.LowerRightCorner.X, r.LowerRightCorner.Y), colour);
}

void volumeBar(World& world, int y, int level) {
    for (int i = 0; i < volumeSteps; ++i) {
        // Blocks are 12 wide and start 16 apart. At level 3 blocks 0 to 2 are filled, the last
        // from x 328 to 340, and the rest are outlined.
        const recti block(valueX + 16 * i, y + 2, valueX + 16 * i + 12, y + 14);
        if (i < level) world.driver->draw2DRectangle(accent, block);
        else frameLines(world.driver, block, accentDim);
    }
}

void rowValue(World& world, int row, wchar_t* out, std::size_t n) {
    const PlayerOptions& options = world.playerOptions;
    switch (row) {
    case MusicVolumeRow: std::swprintf(out, n, L"%d", options.musicVolume); return;
    case EffectsVolumeRow: std::swprintf(out, n, L"%d", options.effectsVolume); return;
    case FrameCapRow:
        // The two special caps are tested before the number, which would otherwise be printed as a
        // rate.
        if (options.frameCap == frameCapFollowDisplay) std::swprintf(out, n, L"THE DISPLAY'S RATE");
        else if (options.frameCap == frameCapUnlimited) std::swprintf(out, n, L"UNLIMITED");
        else std::swprintf(out, n, L"%d A SECOND", options.frameCap);
        return;
    case FullScreenRow: std::swprintf(out, n, options.fullScreen ? L"ON" : L"OFF"); return;
    case WindowScaleRow:
        // The size shown is the scale times 640 by 480: scale 2 reads "2x   (1280 BY 960)".
        std::swprintf(out, n, L"%dx   (%d BY %d)", options.windowScale, 640 * options.windowScale,
                      480 * options.windowScale);
        return;
    default: out[0] = 0;
    }
}

// Indexed by row, so the order must match the rows' own. A new value row needs its label here, or
// drawOptions would pass a null text to the font.
const wchar_t* const valueLabels[FirstBindingRow] = {L"MUSIC VOLUME", L"EFFECTS VOLUME", L"FRAME CAP",
                                                     L"FULL SCREEN", L"WINDOW SIZE"};

} // namespace

void drawOptions(World& world) {
    irr::video::IVideoDriver* driver = world.driver;
    irr::gui::IGUIFont* font = world.font;
    const SColor panelTop(255, 4, 10, 26), panelBottom(255, 1, 4, 12);
    const recti panel(panelX1, panelY1, panelX2, panelY2);
    // The order of drawing matters: the panel covers what lies behind it, the cursor's bar goes on
    // the panel, and the text comes last so that the bar does not tint it.
    driver->draw2DRectangle(panel, panelTop, panelTop, panelBottom, panelBottom);
    frameLines(driver, panel, accentDim);
    write(world, world.font2, L"OPTIONS", labelX - 4, 30, accent);
    driver->draw2DLine(irr::core::position2di(labelX - 6, 62), irr::core::position2di(rowRight, 62), accentDim);

    const int cursor = world.optionsCursor;
    const int cursorY = rowY(cursor);
    // A binding row has two cells, so the band spans the row and a second bar marks the column: x
    // 288 to 416 for the keyboard, 420 to 566 for the gamepad.
    if (cursor >= FirstBindingRow && cursor < DefaultKeysRow) {
        driver->draw2DRectangle(rowBand, recti(labelX - 8, cursorY - 3, rowRight, cursorY + 17));
        const int x1 = world.optionsColumn == KeyboardColumn ? valueX - 8 : padX - 8;
        const int x2 = world.optionsColumn == KeyboardColumn ? padX - 12 : rowRight;
        // The bar turns from white to orange while a key or button is awaited.
        driver->draw2DRectangle(world.optionsCapture != NoCapture ? SColor(140, 255, 190, 110) : highlight,
                                recti(x1, cursorY - 3, x2, cursorY + 17));
    } else {
        driver->draw2DRectangle(highlight, recti(labelX - 8, cursorY - 3, rowRight, cursorY + 17));
    }

    wchar_t text[96];
    for (int row = 0; row < FirstBindingRow; ++row) {
        write(world, font, valueLabels[row], labelX, rowY(row), label);
        if (row == MusicVolumeRow || row == EffectsVolumeRow) {
            volumeBar(world, rowY(row), volumeOnRow(world.playerOptions, row));
            rowValue(world, row, text, 96);
            write(world, font, text, valueX + 16 * volumeSteps + 6, rowY(row), heading);
        } else {
            rowValue(world, row, text, 96);
            write(world, font, text, valueX, rowY(row), heading);
        }
    }

    // The headings lie at 216 - 24 = 192, in the gap that rowY leaves above the first binding.
    const int headingY = rowY(FirstBindingRow) - 24;
    write(world, font, L"KEYS", labelX, headingY, accent);
    write(world, font, L"KEYBOARD", valueX, headingY, accent);
    // Asked again at each drawing, so the heading follows gamepads as they come and go.
    const bool anyPad = world.gamepads && world.gamepads->connected() > 0;
    write(world, font, anyPad ? L"GAMEPAD" : L"GAMEPAD  (NONE)", padX, headingY, accent);
    driver->draw2DLine(irr::core::position2di(labelX - 6, headingY + 17), irr::core::position2di(rowRight, headingY + 17),
                       accentDim);
    for (int action = 0; action < gameActionCount; ++action) {
        const int y = rowY(FirstBindingRow + action);
        write(world, font, actionName(action), labelX, y, label);
        keyName(world.playerOptions.keys.keyboard[action], text, 96);
        write(world, font, text, valueX, y, heading);
        padInputName(world.playerOptions.keys.gamepad[action], text, 96);
        // wcsncat adds its terminator beyond the count it is given, hence the 1 taken off the
        // space left in the 96.
        if (action == GiveUp) std::wcsncat(text, L"  (PAUSED)", 96 - std::wcslen(text) - 1);
        write(world, font, text, padX, y, heading);
    }
    write(world, font, L"DEFAULT KEYS", labelX, rowY(DefaultKeysRow), label);
    write(world, font, L"BACK", labelX, rowY(OptionsBackRow), label);

    // The row texts are already drawn, so their buffer can be used again.
    optionsMessageText(world, text, 96);
    // The four messages that turn a choice down are drawn in the warm colour, to stand out from
    // prompts and confirmations.
    const bool refusal = world.optionsMessage == KeyInUseMessage || world.optionsMessage == ButtonInUseMessage ||
                         world.optionsMessage == KeyKeptMessage || world.optionsMessage == ButtonKeptMessage;
    write(world, font, text, labelX, 430, refusal ? warm : accent);
    // The hint names the keys as they are bound now.
    wchar_t fireKey[24], fireButton[24], backKey[24];
    keyName(world.playerOptions.keys.keyboard[Fire], fireKey, 24);
    padInputName(world.playerOptions.keys.gamepad[Fire], fireButton, 24);
    keyName(world.playerOptions.keys.keyboard[GiveUp], backKey, 24);
    std::swprintf(text, 96, L"UP / DOWN  CHOOSE     LEFT / RIGHT  CHANGE     %ls / %ls  SET     %ls / B  BACK", fireKey,
                  fireButton, backKey);
    write(world, font, text, labelX, 447, accentDim);
}

} // namespace vc
