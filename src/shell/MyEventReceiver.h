#pragma once
#include <irrlicht.h>

#include "shell/DisplayKeys.h"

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

// Keeps two tables the game polls: held keys and keys pressed since the last clear().
class MyEventReceiver : public irr::IEventReceiver {
public:
    static constexpr int keyCount = 255;

    MyEventReceiver();
    ~MyEventReceiver() override = default;
    bool OnEvent(const irr::SEvent& event) override;

    bool isKeyDown(int key) const;
    bool isKeyPressed(int key) const;
    void clear();
    // Sets one key's entries in both tables, as a replay's recorded frame had them.
    void restoreKey(int key, bool down, bool pressed);

    DisplayKeys displayKeys;

private:
    bool keyDown[keyCount];
    bool keyPressed[keyCount];
};

// A key going down or up, as the window system delivers it (no character, no modifiers): what
// tests, probes and benchmarks post to the device to play as a player would.
irr::SEvent keyEvent(int key, bool down);

} // namespace vc
