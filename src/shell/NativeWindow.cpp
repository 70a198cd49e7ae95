/*
 * Reads and changes the game's X11 window with direct Xlib calls, on the display and window that
 * nativeWindowOf takes from the engine's driver. The other functions use those handles untested,
 * so the caller must first check that the NativeWindow is not empty. Full screen has two ways:
 * windowManagerDoesFullScreen finds out whether askWindowManagerFullScreen will be answered, and
 * where it will not, placeNativeWindow can cover the screen itself.
 */
#include "shell/NativeWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace vc {

namespace {

Display* xDisplay(const NativeWindow& w) { return static_cast<Display*>(w.display); }
Window xWindow(const NativeWindow& w) { return static_cast<Window>(w.window); }

constexpr long wmStateRemove = 0;
constexpr long wmStateAdd = 1;
constexpr long sourceIsApplication = 1;

// The root window's property as a list of 32-bit items (XIDs or atoms); false when it is not there.
template <typename Each>
bool forEachRootItem(Display* d, const char* property, Atom type, Each each) {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom name = XInternAtom(d, property, False);
    if (XGetWindowProperty(d, DefaultRootWindow(d), name, 0, 1024, False, type, &actualType, &format, &count,
                           &after, &data) != Success)
        return false;
    // A property of another type still returns Success, with no items, so the type and format are
    // tested as well.
    const bool found = data && actualType == type && format == 32 && count > 0;
    if (found) {
        // Format 32 items come as longs, whatever the size of long.
        const long* items = reinterpret_cast<const long*>(data);
        for (unsigned long i = 0; i < count; ++i) each(static_cast<unsigned long>(items[i]));
    }
    // Xlib may allocate a buffer even when the property fails the test above, so it is freed in
    // both cases.
    if (data) XFree(data);
    return found;
}

} // namespace

NativeWindow nativeWindowOf(irr::video::IVideoDriver* driver) {
    NativeWindow w;
    // The exposed data is a union, so the X11 members mean something only for the OpenGL driver.
    if (!driver || driver->getDriverType() != irr::video::EDT_OPENGL) return w;
    const irr::video::SExposedVideoData& data = driver->getExposedVideoData();
    w.display = data.OpenGLLinux.X11Display;
    w.window = data.OpenGLLinux.X11Window;
    return w;
}

// Read every frame: one round trip to the server (some 11 microseconds here).
irr::core::dimension2du nativeWindowSize(const NativeWindow& w) {
    Window root = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    // A failed query gives 0 by 0, a size that placeNativeWindow and resizeNativeWindow ignore.
    if (!XGetGeometry(xDisplay(w), xWindow(w), &root, &x, &y, &width, &height, &border, &depth))
        return irr::core::dimension2du(0, 0);
    return irr::core::dimension2du(width, height);
}

irr::core::position2di nativeWindowPosition(const NativeWindow& w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(xDisplay(w), xWindow(w), &a)) return irr::core::position2di(0, 0);
    return irr::core::position2di(a.x, a.y);
}

irr::core::dimension2du nativeScreenSize(const NativeWindow& w) {
    Display* d = xDisplay(w);
    const int screen = DefaultScreen(d);
    return irr::core::dimension2du(static_cast<irr::u32>(DisplayWidth(d, screen)),
                                   static_cast<irr::u32>(DisplayHeight(d, screen)));
}

bool windowManagerDoesFullScreen(const NativeWindow& w) {
    Display* d = xDisplay(w);
    // Only the presence of this property counts, hence the empty callback.
    if (!forEachRootItem(d, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, [](unsigned long) {})) return false;
    const Atom fullScreen = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
    bool supported = false;
    forEachRootItem(d, "_NET_SUPPORTED", XA_ATOM, [&](unsigned long atom) { supported |= atom == fullScreen; });
    return supported;
}

void askWindowManagerFullScreen(const NativeWindow& w, bool on) {
    Display* d = xDisplay(w);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = xWindow(w);
    e.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = on ? wmStateAdd : wmStateRemove;
    e.xclient.data.l[1] = static_cast<long>(XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False));
    e.xclient.data.l[2] = 0;
    e.xclient.data.l[3] = sourceIsApplication;
    // The message goes to the root window, where the window manager listens under these masks; the
    // window meant is named inside the event.
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    // Xlib queues requests, and without the flush this one could wait until a later call sends the
    // queue.
    XFlush(d);
}

void placeNativeWindow(const NativeWindow& w, const irr::core::position2di& at, const irr::core::dimension2du& size) {
    // X answers a zero width or height with BadValue, which Xlib's default error handler turns
    // into the end of the program.
    if (size.Width == 0 || size.Height == 0) return;
    XMoveResizeWindow(xDisplay(w), xWindow(w), at.X, at.Y, size.Width, size.Height);
    XRaiseWindow(xDisplay(w), xWindow(w));
    XFlush(xDisplay(w));
}

void resizeNativeWindow(const NativeWindow& w, const irr::core::dimension2du& size) {
    if (size.Width == 0 || size.Height == 0) return;
    XResizeWindow(xDisplay(w), xWindow(w), size.Width, size.Height);
    XFlush(xDisplay(w));
}

} // namespace vc
