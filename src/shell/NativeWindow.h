#pragma once
// The X11 window under the engine's OpenGL driver: its size and place, the screen's size, and the
// window manager's own full screen (the EWMH state), which takes the desktop as it is, with no
// video mode switch.
#include <irrlicht.h>

namespace vc {

struct NativeWindow {
    void* display = nullptr;  // the X11 Display
    unsigned long window = 0; // the X11 Window
    explicit operator bool() const { return display && window; }
};

// The window of an OpenGL driver on X11; an empty one for any other driver.
NativeWindow nativeWindowOf(irr::video::IVideoDriver* driver);

irr::core::dimension2du nativeWindowSize(const NativeWindow& w);
irr::core::position2di nativeWindowPosition(const NativeWindow& w);
irr::core::dimension2du nativeScreenSize(const NativeWindow& w);
// True when a window manager runs that answers the EWMH full-screen request.
bool windowManagerDoesFullScreen(const NativeWindow& w);
// Asks the window manager to put the window in or out of full screen.
void askWindowManagerFullScreen(const NativeWindow& w, bool on);
// Moves and resizes the window itself: full screen where no window manager does it.
void placeNativeWindow(const NativeWindow& w, const irr::core::position2di& at, const irr::core::dimension2du& size);
void resizeNativeWindow(const NativeWindow& w, const irr::core::dimension2du& size);

} // namespace vc
