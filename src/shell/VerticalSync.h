#pragma once
// Vertical sync, asked of the OpenGL driver through the swap-control extension its GLX
// advertises. The engine's own request calls one whether or not it is there, which ends the
// program with an X error where none is (Xvfb with Mesa's software GL).
#include <irrlicht.h>

namespace vc {

// Asks for a swap every `interval` display refreshes (0: never wait for one); false when the
// driver offers no way to ask (another driver, no extension, or the request was refused).
bool askSwapInterval(irr::video::IVideoDriver* driver, int interval);

} // namespace vc
