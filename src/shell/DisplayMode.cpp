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

// Full screen is the window manager's when one answers the request; with none, the window is
// placed over the whole screen, and put back where it stood when full screen ends. Back in a
// window, it takes the chosen scale's size.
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
    if (was && !manager) {
        placeNativeWindow(native, win.windowedAt, windowed);
        return;
    }
    if (was) askWindowManagerFullScreen(native, false);
    resizeNativeWindow(native, windowed);
}

void setViewport(const WindowState& win) {
    const irr::core::recti& area = win.picture.area;
    glViewport(area.UpperLeftCorner.X, static_cast<GLint>(win.size.Height) - area.LowerRightCorner.Y,
               area.getWidth(), area.getHeight());
}

// Made again only when the picture's size changes, never in an ordinary frame.
void fitSceneTarget(World& world) {
    WindowState& win = world.window;
    irr::video::IVideoDriver* driver = world.driver;
    const irr::core::dimension2du scene = sceneSizeFor(win.picture);
    const irr::core::dimension2du area(static_cast<irr::u32>(win.picture.area.getWidth()),
                                       static_cast<irr::u32>(win.picture.area.getHeight()));
    const bool needed = scene != area && scene.Width > 0 && scene.Height > 0 &&
                        driver->queryFeature(irr::video::EVDF_RENDER_TO_TARGET);
    if (win.sceneTarget && (!needed || win.sceneTarget->getOriginalSize() != scene)) {
        driver->removeTexture(win.sceneTarget);
        win.sceneTarget = nullptr;
    }
    if (needed && !win.sceneTarget) win.sceneTarget = driver->addRenderTargetTexture(scene, "velmor-scene");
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
    fitSceneTarget(world);
    setViewport(win);
}

void drawScene(World& world) {
    irr::video::ITexture* target = world.window.sceneTarget;
    if (!target) {
        world.smgr->drawAll();
        return;
    }
    irr::video::IVideoDriver* driver = world.driver;
    driver->setRenderTarget(target, true, true, irr::video::SColor(0, 0, 0, 0));
    world.smgr->drawAll();
    // Back on the window, whose viewport the driver has just made its whole 640 by 480 screen.
    driver->setRenderTarget(nullptr, false, false);
    setViewport(world.window);
    alignLayout2D(world);
    const irr::core::dimension2du size = target->getOriginalSize();
    driver->draw2DImage(target, irr::core::recti(0, 0, layoutWidth, layoutHeight),
                        irr::core::recti(0, 0, static_cast<irr::s32>(size.Width), static_cast<irr::s32>(size.Height)),
                        nullptr, nullptr, false);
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
