#pragma once
// The refresh rate of the display the game's window is on.
#include <irrlicht.h>

namespace vc {

// In whole frames a second, read from the X server's RandR modes (the monitor under the window's
// centre, else the primary one); 0 when it cannot be known: another driver than OpenGL, no RandR,
// or a mode without timings, as Xvfb's.
int displayRefreshHz(irr::video::IVideoDriver* driver);

} // namespace vc
