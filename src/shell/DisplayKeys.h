#pragma once
// Alt+Enter and F11, the keys that switch between window and full screen in every state. The key
// receiver hands each event here first; these keys are kept from the game's own key tables, so no
// screen ever sees them, and the switches asked for are taken once per frame (DisplayMode.h).
#include <irrlicht.h>

namespace vc {

class DisplayKeys {
public:
    // True when the event belongs to a display switch and must go no further.
    bool take(const irr::SEvent& event);
    // How many switches were asked for since the last call.
    int takeSwitches();

private:
    bool altHeld = false;
    // Held down as part of a switch: its repeats and its release are taken too.
    bool enterTaken = false;
    bool f11Held = false;
    int switches = 0;
};

} // namespace vc
