#include "shell/DisplayKeys.h"

namespace vc {

bool DisplayKeys::take(const irr::SEvent& event) {
    if (event.EventType != irr::EET_KEY_INPUT_EVENT) return false;
    const bool down = event.KeyInput.PressedDown;
    switch (event.KeyInput.Key) {
    case irr::KEY_MENU:
    case irr::KEY_LMENU:
    case irr::KEY_RMENU:
        // Alt itself is an ordinary key; only what it does to Enter matters here.
        altHeld = down;
        return false;
    case irr::KEY_F11:
        // A held key repeats its press; one switch per press.
        if (down && !f11Held) ++switches;
        f11Held = down;
        return true;
    case irr::KEY_RETURN:
        if (down && (altHeld || enterTaken)) {
            if (!enterTaken) ++switches;
            enterTaken = true;
            return true;
        }
        if (!down && enterTaken) {
            enterTaken = false;
            return true;
        }
        return false;
    default: return false;
    }
}

int DisplayKeys::takeSwitches() {
    const int n = switches;
    switches = 0;
    return n;
}

} // namespace vc
