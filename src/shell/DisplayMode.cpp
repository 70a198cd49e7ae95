#include "shell/DisplayMode.h"

#include "persist/PlayerOptions.h"
#include "shell/MyEventReceiver.h"
#include "shell/NativeWindow.h"
#include "shell/PictureFrame.h"
#include "stage/World.h"

#include <GL/gl.h>

#include <algorithm>

namespace vc {

namespace {

void showWindow(World& world, bool fullScreen) {
    WindowState& win = world.window;
    const NativeWindow native = nativeWindowOf(world.driver);
    const bool was = win.fullScreen;
    win.fullScreen = fullScreen;
    if (!native) return;
    const irr::core::dimension2du windowed = windowOfScale(world.playerOptions.windowScale);
    const bool manager = windowManagerDoesFullScreen(native);
    if (fullScreen) {
        if (was) return;
        if (manager) {
            askWindowManagerFullScreen(native, true);
        } else {
            win.windowedAt = nativeWindowPosition(native);
            placeNativeWindow(native, irr::core::position2di(0, 0), nativeScreenSize(native));
        }
        return;
    }
    if (was && manager) askWindowManagerFullScreen(native, false);
    if (was && !manager) placeNativeWindow(native, win.windowedAt, windowed);
    else resizeNativeWindow(native, windowed);
}

} // namespace

void applyDisplayOptions(World& world) {
    PlayerOptions& options = world.playerOptions;
    options.windowScale = std::clamp(options.windowScale, minWindowScale, maxWindowScale);
    showWindow(world, options.fullScreen);
    placePicture(world);
}

void openDisplay(World& world, bool fullScreen) {
    world.playerOptions.windowScale =
        std::clamp(world.playerOptions.windowScale, minWindowScale, maxWindowScale);
    // The device opens as a window of the chosen scale.
    world.window.fullScreen = false;
    if (fullScreen) showWindow(world, true);
    placePicture(world);
}

void switchFullScreen(World& world) {
    world.playerOptions.fullScreen = !world.window.fullScreen;
    applyDisplayOptions(world);
    savePlayerOptions(world);
}

void followWindow(World& world) {
    // Two presses in one frame cancel out.
    if (world.receiver && world.receiver->displayKeys.takeSwitches() % 2 == 1) switchFullScreen(world);
    placePicture(world);
}

void placePicture(World& world) {
    WindowState& win = world.window;
    const NativeWindow native = nativeWindowOf(world.driver);
    win.scaled = static_cast<bool>(native);
    if (!native) return;
    win.size = nativeWindowSize(native);
    win.picture = fitPicture(win.size);
    // The driver is told its screen is 640 by 480, whatever the window: its 2D drawing, clipping
    // and the GUI then keep the layout, and the viewport scales all of it into the picture. The
    // device tells the driver the window's real size again after each resize.
    if (world.driver->getScreenSize() != layoutSize()) world.driver->OnResize(layoutSize());
    const irr::core::recti& area = win.picture.area;
    glViewport(area.UpperLeftCorner.X, static_cast<GLint>(win.size.Height) - area.LowerRightCorner.Y,
               area.getWidth(), area.getHeight());
}

void alignLayout2D(World& world) {
    const WindowState& win = world.window;
    if (!win.scaled || win.picture.scale == 1 || !(win.picture.scale > 0)) return;
    // An empty rectangle draws nothing but puts the driver in its 2D mode, with its own offset,
    // which it keeps until the next 3D drawing.
    world.driver->draw2DRectangle(irr::video::SColor(0, 0, 0, 0), irr::core::recti(0, 0, 0, 0), nullptr);
    const GLfloat offset = static_cast<GLfloat>(0.375 / win.picture.scale);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(offset, offset, 0.0f);
}

} // namespace vc
