#pragma once
// Gamepads through SDL's game-controller interface, with the controller database SDL ships (and
// SDL_GAMECONTROLLERCONFIG's lines) and hot-plugging. Each frame, before the logic, the pads'
// inputs become the keys the logic polls: the d-pad and the left stick move, the south button
// fires and chooses, Start pauses (or the buttons the player bound), the east button backs out
// of a screen, and giving up is the give-up button while paused.
#include "shell/GameActions.h"

namespace vc {

struct World;

class Gamepads {
public:
    static constexpr int maxPads = 4;

    // Starts SDL's game-controller subsystem. When it cannot start (no SDL, no subsystem) the
    // gamepads do nothing and the game goes on with the keyboard.
    Gamepads();
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    bool available() const { return started; }
    int connected() const;

    // Takes the pads' events since the last frame into the world's receiver. Allocation-free.
    void poll(World& world);

    // The next button to go down is kept instead of acting (for binding it); the east button
    // cancels. -1 until one comes.
    void captureNextButton();
    void stopCapture();
    bool capturing() const { return capture; }
    int capturedButton() const { return captured; }
    // The east button came during a capture.
    bool captureCancelled() const { return cancelled; }

private:
    struct Pad {
        void* controller = nullptr; // SDL_GameController
        int instance = -1;
        // The key each input holds down, so its release lets go of what its press took even
        // when the screen changed in between; 0 for none.
        int heldKey[padInputCount] = {};
        int stickKey[4] = {}; // left, up, right, down
        bool triggerPressed[2] = {};
        // Milliseconds of the frames' time until a held direction steps the menus again.
        int repeatIn[4] = {};
    };

    void open(int deviceIndex);
    void close(int instance);
    Pad* padOf(int instance);
    void input(World& world, Pad& pad, int padInput, bool down);
    void stick(World& world, Pad& pad, int axis, int value);
    void release(World& world, Pad& pad);
    void repeatHeldDirections(World& world, Pad& pad);

    bool started = false;
    Pad pads[maxPads];
    bool capture = false;
    int captured = -1;
    bool cancelled = false;
};

} // namespace vc
