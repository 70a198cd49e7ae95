/*
 * Finds the refresh rate by locating the window's centre on the X root window and matching it
 * against the RandR CRTCs, each of which scans out one area of the screen. The rate is computed
 * from the matching mode's timings, and 0 stands for unknown at every stage.
 */
#include "shell/DisplayRefresh.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cmath>

namespace vc {

namespace {

// Pixel clock divided by the pixels in a whole frame, blanking included: 148500000 / (2200 * 1125)
// is 60. Doublescan sends each line twice; interlace sends half the lines per pass, so the result
// is then the field rate.
double modeRate(const XRRModeInfo& mode) {
    if (mode.dotClock == 0 || mode.hTotal == 0 || mode.vTotal == 0) return 0;
    double lines = mode.vTotal;
    if (mode.modeFlags & RR_DoubleScan) lines *= 2;
    if (mode.modeFlags & RR_Interlace) lines /= 2;
    return static_cast<double>(mode.dotClock) / (static_cast<double>(mode.hTotal) * lines);
}

double crtcRate(const XRRScreenResources& screen, const XRRCrtcInfo& crtc) {
    for (int i = 0; i < screen.nmode; ++i)
        if (screen.modes[i].id == crtc.mode) return modeRate(screen.modes[i]);
    return 0;
}

// The right and bottom edges are exclusive, so a point on the border of two adjacent monitors
// belongs to one only.
bool holds(const XRRCrtcInfo& crtc, int x, int y) {
    return crtc.mode != None && x >= crtc.x && y >= crtc.y && x < crtc.x + static_cast<int>(crtc.width) &&
           y < crtc.y + static_cast<int>(crtc.height);
}

// The rate of the monitor under (x, y), else of the primary monitor, else of the first lit one.
double rateAt(Display* display, Window root, int x, int y) {
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // The current-resources and primary-output requests below need RandR 1.3.
    if (!XRRQueryExtension(display, &eventBase, &errorBase) || !XRRQueryVersion(display, &major, &minor) ||
        major < 1 || (major == 1 && minor < 3))
        return 0;
    XRRScreenResources* screen = XRRGetScreenResourcesCurrent(display, root);
    if (!screen) return 0;
    RRCrtc primary = None;
    const RROutput primaryOutput = XRRGetOutputPrimary(display, root);
    if (XRROutputInfo* output = primaryOutput != None ? XRRGetOutputInfo(display, screen, primaryOutput) : nullptr) {
        primary = output->crtc;
        XRRFreeOutputInfo(output);
    }
    double under = 0, ofPrimary = 0, first = 0;
    // Stops at the first known rate under the point. A monitor there without timings leaves under
    // at 0, so the fallbacks still apply.
    for (int i = 0; i < screen->ncrtc && under == 0; ++i) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, screen, screen->crtcs[i]);
        if (!crtc) continue;
        if (crtc->mode != None) {
            const double rate = crtcRate(*screen, *crtc);
            if (holds(*crtc, x, y)) under = rate;
            if (screen->crtcs[i] == primary) ofPrimary = rate;
            if (first == 0) first = rate;
        }
        XRRFreeCrtcInfo(crtc);
    }
    XRRFreeScreenResources(screen);
    return under > 0 ? under : ofPrimary > 0 ? ofPrimary : first;
}

} // namespace

int displayRefreshHz(irr::video::IVideoDriver* driver) {
    if (!driver || driver->getDriverType() != irr::video::EDT_OPENGL) return 0;
    const irr::video::SExposedVideoData& data = driver->getExposedVideoData();
    Display* display = static_cast<Display*>(data.OpenGLLinux.X11Display);
    if (!display) return 0;
    const Window root = DefaultRootWindow(display);
    int x = 0, y = 0;
    // CRTC positions are in root coordinates, so the window's centre is translated to them;
    // without a window the point stays at (0, 0).
    if (const Window window = static_cast<Window>(data.OpenGLLinux.X11Window)) {
        XWindowAttributes attributes{};
        Window child = None;
        if (XGetWindowAttributes(display, window, &attributes))
            XTranslateCoordinates(display, window, root, attributes.width / 2, attributes.height / 2, &x, &y, &child);
    }
    // Rounds to nearest, so 59.94 gives 60, not 59.
    return static_cast<int>(std::lround(rateAt(display, root, x, y)));
}

} // namespace vc
