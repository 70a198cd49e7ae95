#pragma once
// The game's actions and the inputs that stand for them: the keyboard's keys, which the logic
// polls by the engine's key codes, and the gamepad's buttons. The player may bind each action to
// other keys and buttons; the logic always sees the default keyboard key's code (actionKey), so
// a replay plays back the same whatever the bindings were.
#include <array>
#include <cstdint>

namespace vc {

// Engine key codes the game reacts to (the engine's codes equal the Windows virtual keys).
enum GameKey : int {
    KeyLeft = 0x25,
    KeyUp = 0x26,
    KeyRight = 0x27,
    KeyDown = 0x28,
    KeyX = 0x58,
    KeyC = 0x43,
    KeyEscape = 0x1B,
};

// Keys with a fixed meaning that no action may take: the name entry's delete and confirm, and the
// full-screen switch.
constexpr int keyBackspace = 0x08;
constexpr int keyReturn = 0x0D;
constexpr int keyF11 = 0x7A;
constexpr int reservedKeys[] = {keyBackspace, keyReturn, keyF11};

enum GameAction : int { MoveLeft, MoveUp, MoveRight, MoveDown, Fire, Pause, GiveUp, gameActionCount };

// One key (or button) for each action, in the actions' order.
using ActionInputs = std::array<int, gameActionCount>;

// The code the logic polls for each action.
constexpr ActionInputs actionKey = {KeyLeft, KeyUp, KeyRight, KeyDown, KeyX, KeyC, KeyEscape};

// Gamepad inputs: SDL's game-controller buttons by their numbers, then the two triggers.
enum PadInput : int {
    PadA = 0, // the south face button
    PadB = 1, // east
    PadX = 2, // west
    PadY = 3, // north
    PadBack = 4,
    PadGuide = 5,
    PadStart = 6,
    PadLeftStick = 7,
    PadRightStick = 8,
    PadLeftShoulder = 9,
    PadRightShoulder = 10,
    PadDpadUp = 11,
    PadDpadDown = 12,
    PadDpadLeft = 13,
    PadDpadRight = 14,
    PadMisc = 15,
    PadPaddle1 = 16,
    PadPaddle2 = 17,
    PadPaddle3 = 18,
    PadPaddle4 = 19,
    PadTouchpad = 20,
    PadLeftTrigger = 21,
    PadRightTrigger = 22,
    padInputCount = 23,
};

// The east button backs out of every screen; no action may take it.
constexpr int padBackOut = PadB;

struct KeyBindings {
    // Out of the box each action is on the key the logic polls for it.
    ActionInputs keyboard = actionKey;
    // Giving up on the gamepad is the give-up button pressed while the game is paused, never one
    // press in flight.
    ActionInputs gamepad = {PadDpadLeft, PadDpadUp, PadDpadRight, PadDpadDown, PadA, PadStart, PadBack};
};

bool operator==(const KeyBindings& a, const KeyBindings& b);

// Whether the key may be bound to an action at all (a key code the receiver has a slot for, and
// not one with a fixed meaning).
bool bindableKey(int key);
bool bindablePadInput(int input);
// Each action on a key (and a button) of its own, all bindable.
bool validBindings(const KeyBindings& bindings);

// Names shown on the options screen.
const wchar_t* actionName(int action);
// Writes the key's or button's name, upper case, into out.
void keyName(int key, wchar_t* out, int size);
void padInputName(int input, wchar_t* out, int size);

} // namespace vc
