#include "shell/Gamepads.h"

#include "shell/MyEventReceiver.h"
#include "shell/SdlLibrary.h"
#include "stage/World.h"

namespace vc {

namespace {

constexpr bool sameNumber(PadInput input, SDL_GameControllerButton button) {
    return static_cast<int>(input) == static_cast<int>(button);
}
static_assert(sameNumber(PadA, SDL_CONTROLLER_BUTTON_A) && sameNumber(PadB, SDL_CONTROLLER_BUTTON_B) &&
                  sameNumber(PadBack, SDL_CONTROLLER_BUTTON_BACK) && sameNumber(PadStart, SDL_CONTROLLER_BUTTON_START) &&
                  sameNumber(PadDpadUp, SDL_CONTROLLER_BUTTON_DPAD_UP) &&
                  sameNumber(PadDpadRight, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) &&
                  sameNumber(PadTouchpad, SDL_CONTROLLER_BUTTON_TOUCHPAD) &&
                  sameNumber(PadLeftTrigger, SDL_CONTROLLER_BUTTON_MAX),
              "the pad inputs are SDL's buttons by number, then the triggers");

// Of the axes' 32767: a stick or trigger pressed this far counts as down, and goes up again only
// once back inside the smaller mark, so a stick resting near the mark does not flicker.
constexpr int pressMark = 16000;
constexpr int releaseMark = 8000;

enum StickDirection { StickLeft, StickUp, StickRight, StickDown };
constexpr int stickKeys[4] = {KeyLeft, KeyUp, KeyRight, KeyDown};

// A direction held on the screens steps again as a held key does with the window system's repeat:
// after this long, then at this pace. Counted in the frames' time, so any frame rate steps alike.
constexpr int repeatDelayMs = 400;
constexpr int repeatEveryMs = 90;

const SdlLibrary& sdl() { return *sdlLibrary(); }

// What the east button means on each screen: out of it, or, on the name entry, delete. In flight
// it means nothing: giving up must never be one accidental press.
int backOutKey(const World& world) {
    switch (world.gameState) {
    case GameState::Play: return 0;
    case GameState::GameOver: return keyBackspace;
    default: return KeyEscape;
    }
}

int boundAction(const World& world, int padInput) {
    for (int action = 0; action < gameActionCount; ++action)
        if (world.playerOptions.keys.gamepad[action] == padInput) return action;
    return -1;
}

} // namespace

Gamepads::Gamepads() {
    const SdlLibrary* library = sdlLibrary();
    if (!library || !library->hasControllers) return;
    // SDL would otherwise take SIGINT and SIGTERM for a quit event that nobody reads.
    library->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Pads connected already come as device-added events in the first poll.
    started = library->SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

Gamepads::~Gamepads() {
    if (!started) return;
    for (Pad& pad : pads)
        if (pad.controller) sdl().SDL_GameControllerClose(static_cast<SDL_GameController*>(pad.controller));
    sdl().SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

int Gamepads::connected() const {
    int n = 0;
    for (const Pad& pad : pads) n += pad.controller ? 1 : 0;
    return n;
}

Gamepads::Pad* Gamepads::padOf(int instance) {
    for (Pad& pad : pads)
        if (pad.controller && pad.instance == instance) return &pad;
    return nullptr;
}

void Gamepads::open(int deviceIndex) {
    if (!sdl().SDL_IsGameController(deviceIndex)) return;
    const int instance = sdl().SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (padOf(instance)) return;
    for (Pad& pad : pads) {
        if (pad.controller) continue;
        SDL_GameController* controller = sdl().SDL_GameControllerOpen(deviceIndex);
        if (!controller) return;
        pad = Pad{};
        pad.controller = controller;
        pad.instance = instance;
        return;
    }
}

void Gamepads::close(int instance) {
    Pad* pad = padOf(instance);
    if (!pad) return;
    sdl().SDL_GameControllerClose(static_cast<SDL_GameController*>(pad->controller));
    pad->controller = nullptr;
}

void Gamepads::release(World& world, Pad& pad) {
    for (int& key : pad.heldKey) {
        if (key) world.receiver->padEvent(key, false, padButtonSource);
        key = 0;
    }
    for (int& key : pad.stickKey) {
        if (key) world.receiver->padEvent(key, false, padStickSource);
        key = 0;
    }
}

void Gamepads::input(World& world, Pad& pad, int padInput, bool down) {
    if (padInput < 0 || padInput >= padInputCount) return;
    MyEventReceiver& keys = *world.receiver;
    int& held = pad.heldKey[padInput];
    if (!down) {
        if (held == KeyEscape) keys.padEvent(KeyC, false, padButtonSource);
        if (held) keys.padEvent(held, false, padButtonSource);
        held = 0;
        return;
    }
    if (capture) {
        capture = false;
        if (padInput == padBackOut)
            cancelled = true;
        else
            captured = padInput;
        return;
    }
    if (held) return; // a second press without a release between: nothing new
    const int action = boundAction(world, padInput);
    if (padInput == padBackOut) {
        held = backOutKey(world);
    } else if (action == GiveUp) {
        // Only out of the pause: the frame resumes and gives up at once.
        if (world.gameState == GameState::Play && world.paused) {
            held = KeyEscape;
            keys.padEvent(KeyC, true, padButtonSource);
        }
    } else if (action >= 0) {
        held = actionKey[action];
    }
    if (held) keys.padEvent(held, true, padButtonSource);
}

void Gamepads::stick(World& world, Pad& pad, int axis, int value) {
    const bool horizontal = axis == SDL_CONTROLLER_AXIS_LEFTX;
    const StickDirection negative = horizontal ? StickLeft : StickUp;
    const StickDirection positive = horizontal ? StickRight : StickDown;
    for (StickDirection direction : {negative, positive}) {
        const int along = direction == negative ? -value : value;
        int& held = pad.stickKey[direction];
        if (!held && along >= pressMark) {
            held = stickKeys[direction];
            world.receiver->padEvent(held, true, padStickSource);
        } else if (held && along < releaseMark) {
            world.receiver->padEvent(held, false, padStickSource);
            held = 0;
        }
    }
}

// Only on the screens: in flight the directions are held, never stepped.
void Gamepads::repeatHeldDirections(World& world, Pad& pad) {
    for (int direction = 0; direction < 4; ++direction) {
        const int key = stickKeys[direction];
        bool held = pad.stickKey[direction] != 0;
        for (int heldKey : pad.heldKey) held = held || heldKey == key;
        if (!held || world.gameState == GameState::Play) {
            pad.repeatIn[direction] = repeatDelayMs;
            continue;
        }
        pad.repeatIn[direction] -= world.frameTime;
        if (pad.repeatIn[direction] > 0) continue;
        // One step for however long a frame took, as the window system's repeat gives.
        pad.repeatIn[direction] = repeatEveryMs;
        world.receiver->padEvent(key, true, pad.stickKey[direction] ? padStickSource : padButtonSource);
    }
}

void Gamepads::poll(World& world) {
    if (!started || !world.receiver) return;
    for (Pad& pad : pads)
        if (pad.controller) repeatHeldDirections(world, pad);
    SDL_Event event;
    while (sdl().SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED: open(event.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (Pad* pad = padOf(event.cdevice.which)) release(world, *pad);
            close(event.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (Pad* pad = padOf(event.cbutton.which))
                input(world, *pad, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION: {
            Pad* pad = padOf(event.caxis.which);
            if (!pad) break;
            const int axis = event.caxis.axis;
            const int value = event.caxis.value;
            if (axis == SDL_CONTROLLER_AXIS_LEFTX || axis == SDL_CONTROLLER_AXIS_LEFTY) {
                stick(world, *pad, axis, value);
            } else if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
                const int trigger = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? PadLeftTrigger : PadRightTrigger;
                bool& pressed = pad->triggerPressed[trigger - PadLeftTrigger];
                if (!pressed && value >= pressMark) {
                    pressed = true;
                    input(world, *pad, trigger, true);
                } else if (pressed && value < releaseMark) {
                    pressed = false;
                    input(world, *pad, trigger, false);
                }
            }
            break;
        }
        default: break;
        }
    }
}

void Gamepads::captureNextButton() {
    capture = true;
    captured = -1;
    cancelled = false;
}

void Gamepads::stopCapture() {
    capture = false;
    captured = -1;
    cancelled = false;
}

} // namespace vc
