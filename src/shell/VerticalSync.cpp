/*
 * Requests a swap interval through whichever GLX swap-control extension the display advertises,
 * trying EXT, then MESA, then SGI. The extension list is read first and decides which entry point
 * is fetched. The request runs between two XSync calls with a temporary X error handler installed,
 * and the result combines what the call reported with the flag that handler sets.
 */
#include "shell/VerticalSync.h"

#include <GL/glx.h>

#include <dlfcn.h>

#include <cstring>

namespace vc {

namespace {

using QueryExtensions = const char* (*)(Display*, int);
using GetProcAddress = void (*(*)(const GLubyte*))();
using GetCurrentDrawable = GLXDrawable (*)();
using SwapIntervalExt = void (*)(Display*, GLXDrawable, int);
using SwapIntervalOther = int (*)(unsigned int);

// A whole word of the space-separated extension list.
bool offers(const char* extensions, const char* name) {
    const std::size_t length = std::strlen(name);
    // A bare strstr would also match a longer name: searching for GLX_EXT_swap_control finds the
    // start of GLX_EXT_swap_control_tear, where the next character is '_' and the match is
    // refused. The search then resumes just past that match.
    for (const char* at = extensions; (at = std::strstr(at, name)) != nullptr; at += length)
        if ((at == extensions || at[-1] == ' ') && (at[length] == ' ' || at[length] == 0)) return true;
    return false;
}

bool xErrorSeen = false;
// Xlib's default handler for protocol errors ends the process; this one only records the error. It
// takes no user pointer, hence the flag at namespace scope.
int noteXError(Display*, XErrorEvent*) {
    xErrorSeen = true;
    return 0;
}

template <typename F> F lookUp(const char* name) { return reinterpret_cast<F>(::dlsym(RTLD_DEFAULT, name)); }

} // namespace

bool askSwapInterval(irr::video::IVideoDriver* driver, int interval) {
    // The driver type is checked before the exposed data is read as OpenGL data, and a negative
    // interval is turned away before the casts to unsigned below.
    if (!driver || driver->getDriverType() != irr::video::EDT_OPENGL || interval < 0) return false;
    Display* display = static_cast<Display*>(driver->getExposedVideoData().OpenGLLinux.X11Display);
    // The engine has loaded the GL library; its entry points are looked up, not linked.
    const auto queryExtensions = lookUp<QueryExtensions>("glXQueryExtensionsString");
    const auto getProcAddress = lookUp<GetProcAddress>("glXGetProcAddressARB");
    const auto currentDrawable = lookUp<GetCurrentDrawable>("glXGetCurrentDrawable");
    if (!display || !queryExtensions || !getProcAddress || !currentDrawable) return false;
    const char* extensions = queryExtensions(display, DefaultScreen(display));
    if (!extensions) return false;
    auto proc = [&](const char* name) { return getProcAddress(reinterpret_cast<const GLubyte*>(name)); };

    // Whatever the server makes of the request, an error must not end the game.
    XSync(display, False);
    // The XSync above brings in errors from earlier requests while the previous handler is still
    // in place, so the flag covers this request alone.
    xErrorSeen = false;
    XErrorHandler previous = XSetErrorHandler(noteXError);
    bool asked = false;
    if (offers(extensions, "GLX_EXT_swap_control")) {
        if (auto swap = reinterpret_cast<SwapIntervalExt>(proc("glXSwapIntervalEXT"))) {
            // The EXT call returns nothing, so a refusal shows only as an X error; the MESA and
            // SGI calls return 0 on success.
            swap(display, currentDrawable(), interval);
            asked = true;
        }
    } else if (offers(extensions, "GLX_MESA_swap_control")) {
        if (auto swap = reinterpret_cast<SwapIntervalOther>(proc("glXSwapIntervalMESA")))
            asked = swap(static_cast<unsigned>(interval)) == 0;
    } else if (interval > 0 && offers(extensions, "GLX_SGI_swap_control")) {
        // This one cannot turn the sync off again.
        if (auto swap = reinterpret_cast<SwapIntervalOther>(proc("glXSwapIntervalSGI")))
            asked = swap(static_cast<unsigned>(interval)) == 0;
    }
    // Requests are buffered and their errors arrive later. This round trip must come before the
    // old handler returns, or a late error would reach that one and be missed in the result.
    XSync(display, False);
    XSetErrorHandler(previous);
    return asked && !xErrorSeen;
}

} // namespace vc
