#pragma once
#include <irrlicht.h>

#include "shell/DisplayKeys.h"
#include "shell/GameActions.h"

namespace vc {

// Which inputs hold a key.
constexpr unsigned keyboardSource = 1, padButtonSource = 2, padStickSource = 4;

// Keeps two tables the game polls: held keys and keys pressed since the last clear(). A key bound
// to an action sets the entry of the action's code (actionKey); a key that no action has, and
// whose code is no action's, sets its own entry; the key an action was moved away from sets
// nothing. The gamepads feed the same tables through padEvent.
class MyEventReceiver : public irr::IEventReceiver {
public:
    static constexpr int keyCount = 255;
    // Characters typed in one frame that the name entry takes; more are dropped.
    static constexpr int typedCapacity = 16;

    MyEventReceiver();
    ~MyEventReceiver() override = default;
    bool OnEvent(const irr::SEvent& event) override;

    bool isKeyDown(int key) const;
    bool isKeyPressed(int key) const;
    void clear();
    // Sets one key's entries in both tables, as a replay's recorded frame had them.
    void restoreKey(int key, bool down, bool pressed);

    DisplayKeys displayKeys;
    // The keyboard's keys for the actions, from the player's options.
    void setBindings(const KeyBindings& bindings);
    // A gamepad's input (a button, or the stick: `source`) standing for `key` went down or up.
    void padEvent(int key, bool down, unsigned source);

    // While on, a key giving a name character (a to z, 0 to 9, "_", "-") types it instead of
    // acting; the fire key still takes the grid's cell until the player types, and again after
    // an arrow. Backspace and Enter keep their own entries.
    void setTextEntry(bool on);
    bool textEntry() const { return typing; }
    // The characters typed since the last clear(), in order.
    const char* typedText() const { return typed; }
    int typedCount() const { return typedLength; }

    // The next key to go down is kept here instead of acting (for binding it to an action);
    // -1 until it comes.
    void captureNextKey();
    void stopCapture();
    bool capturing() const { return capture; }
    int capturedKey() const { return captured; }

private:
    void setEntry(int key, bool down, unsigned source);
    bool typeCharacter(int key, wchar_t character);

    // Which inputs hold each key now (keyboard, gamepad button, stick); held while any does.
    unsigned char holders[keyCount];
    bool keyPressed[keyCount];
    signed char keyAction[keyCount]; // the action bound to each keyboard key, or -1
    int fireKey = KeyX;
    bool typing = false;
    bool typedLast = false;
    char typed[typedCapacity + 1] = {};
    int typedLength = 0;
    bool capture = false;
    int captured = -1;
};

// A key going down or up, as the window system delivers it (no character, no modifiers): what
// tests, probes and benchmarks post to the device to play as a player would.
irr::SEvent keyEvent(int key, bool down);
// The same with the character the key types, as the window system gives it for a typing key.
irr::SEvent typedKeyEvent(int key, wchar_t character, bool down);

// The name character a key event types (lower case), or 0 for none.
char nameCharacter(int key, wchar_t character);

} // namespace vc
