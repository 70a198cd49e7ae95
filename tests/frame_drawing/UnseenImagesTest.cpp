// The frame leaves out the images nobody can see and the sky boxes under the stage's own, and the
// screen must not change by a single pixel for it. The real game runs on OpenGL under Xvfb through every screen and state; at each
// moment, with the clock held, the frame is drawn with every image drawn as well as the game's way,
// and the two framebuffers are compared byte for byte.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include "TempDir.h"
#include "GameOnScreen.h"

#include "shell/LaterAssets.h"
#include "shell/MainLoop.h"
#include "shell/MyEventReceiver.h"
#include "shell/RecordingSoundEngine.h"
#include "shell/StageSkies.h"
#include "shell/Startup.h"
#include "stage/LevelFile.h"
#include "stage/StageStart.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Pixels = std::vector<unsigned char>;

class FrameDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
        vctest::GameOnScreen on = vctest::startGameOnScreen(logDir.file("xvfb.log"));
        screen = std::move(on.screen);
        game = std::move(on.game);
        ASSERT_TRUE(game) << "no OpenGL window: " << vctest::readFileBytes(logDir.file("xvfb.log"));
    }
    void TearDown() override {
        game.reset();
        screen.reset();
    }

    vc::World& world() { return game->world(); }

    // Frames as the main loop runs them, each with the given frame time.
    void frames(int count, int frameTimeMs = 20) {
        for (int i = 0; i < count; ++i) {
            world().device->run();
            world().frameTime = frameTimeMs;
            vc::runGameStateLogic(world());
            vc::drawFrame(world());
            vc::loadLaterAsset(world());
            world().receiver->clear();
        }
    }
    // Frames until the condition holds; false when it did not within `limit` frames.
    bool framesUntil(const std::function<bool()>& condition, int limit = 2000) {
        for (int i = 0; i < limit && !condition(); ++i) frames(1);
        return condition();
    }
    // A key pressed for one frame.
    void press(int key) {
        post(key, true);
        frames(1);
        post(key, false);
    }
    void post(int key, bool down) { world().device->postEventFromUser(vc::keyEvent(key, down)); }

    // The game's images: every image of the GUI but the loading image, hidden since start-up.
    std::vector<irr::gui::IGUIImage*> gameImages() {
        std::vector<irr::gui::IGUIImage*> images;
        for (irr::gui::IGUIElement* child : world().guienv->getRootGUIElement()->getChildren()) {
            if (child->getType() == irr::gui::EGUIET_IMAGE && child != world().introImage)
                images.push_back(static_cast<irr::gui::IGUIImage*>(child));
        }
        return images;
    }

    // What the window shows after one frame: every image and the sky box of every stage so far
    // drawn, or drawn the game's way.
    Pixels drawn(bool everyImage) {
        if (everyImage) {
            // An image whose picture the menu's frames have yet to load is left out: it stands for
            // nothing yet, and the engine draws a bare image as a dark dot.
            for (irr::gui::IGUIImage* image : gameImages()) image->setVisible(image->getImage() != nullptr);
            // The sky boxes are there once play has begun (the menu's frames make them).
            const bool play = world().gameState == vc::GameState::Play;
            bool shown[vc::stageCount] = {};
            for (int n = 0; play && n < vc::stageCount; ++n) shown[n] = world().skyBox[n]->isVisible();
            for (int n = 0; play && n < world().stage && n < vc::stageCount; ++n) world().skyBox[n]->setVisible(true);
            vc::drawFrameLayers(world());
            for (int n = 0; play && n < vc::stageCount; ++n) world().skyBox[n]->setVisible(shown[n]);
        } else {
            vc::drawFrame(world());
        }
        return windowPixels();
    }

    // The window's content as the X server holds it, once the frame has reached it.
    Pixels windowPixels() {
        const irr::video::SExposedVideoData& data = world().driver->getExposedVideoData();
        auto* display = static_cast<Display*>(data.OpenGLLinux.X11Display);
        XSync(display, False);
        XImage* image = XGetImage(display, data.OpenGLLinux.X11Window, 0, 0, 640, 480, AllPlanes, ZPixmap);
        if (!image) return {};
        Pixels pixels;
        pixels.reserve(640 * 480 * 3);
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                pixels.push_back(static_cast<unsigned char>(pixel >> 16));
                pixels.push_back(static_cast<unsigned char>(pixel >> 8));
                pixels.push_back(static_cast<unsigned char>(pixel));
            }
        }
        XDestroyImage(image);
        return pixels;
    }

    // The frame of this moment, drawn both ways at one instant of the engine's clock, is the same.
    void expectSameScreen(const char* moment) {
        SCOPED_TRACE(moment);
        irr::ITimer* clock = world().device->getTimer();
        clock->stop();
        // Read back through the X server, a frame now and then arrives late under load: the
        // comparison counts only once the old way drawn before and after gives the same picture.
        Pixels everyImage, gameWay, everyImageAgain;
        int hidden = 0;
        for (int attempt = 0; attempt < 5; ++attempt) {
            everyImage = drawn(true);
            gameWay = drawn(false);
            hidden = 0;
            for (irr::gui::IGUIImage* image : gameImages()) {
                EXPECT_EQ(image->isVisible(), image->getColor().getAlpha() > 0);
                if (!image->isVisible()) ++hidden;
            }
            everyImageAgain = drawn(true);
            if (everyImage == everyImageAgain) break;
        }
        clock->start();

        ASSERT_FALSE(everyImage.empty()) << "no screenshot";
        ASSERT_EQ(everyImage, everyImageAgain) << "the frame does not repeat at a held clock";
        bool lit = false;
        for (unsigned char byte : everyImage) lit = lit || byte != 0;
        EXPECT_TRUE(lit) << "a black screen proves nothing";
        EXPECT_GT(hidden, 0) << "no image was left out here";
        ASSERT_EQ(gameWay.size(), everyImage.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < gameWay.size(); ++i) differing += gameWay[i] != everyImage[i];
        EXPECT_EQ(differing, 0u) << "bytes differ";
    }

    vctest::GameWorkingDir workingDir;
    vctest::TempDir logDir;
    std::unique_ptr<vctest::VirtualScreen> screen;
    std::unique_ptr<vc::Game> game;
};

TEST_F(FrameDrawing, EveryScreenLooksTheSameWithoutTheUnseenImages) {
    vc::World& w = world();
    frames(3);
    ASSERT_LT(w.fade, vc::fadeFull);
    expectSameScreen("menu fading in");
    ASSERT_TRUE(framesUntil([&] { return w.fade >= vc::fadeFull; }));
    frames(1);
    expectSameScreen("menu");

    press(vc::KeyDown);
    press(vc::KeyX);
    ASSERT_EQ(w.gameState, vc::GameState::Settings);
    expectSameScreen("settings");
    press(vc::KeyDown);
    press(vc::KeyDown);
    press(vc::KeyX);
    ASSERT_EQ(w.gameState, vc::GameState::Menu);
    expectSameScreen("menu, back from the settings");

    press(vc::KeyUp);
    press(vc::KeyRight);
    press(vc::KeyX);
    ASSERT_EQ(w.gameState, vc::GameState::Highscores);
    frames(2);
    expectSameScreen("highscores");
    press(vc::KeyX);
    press(vc::KeyLeft);
    ASSERT_EQ(w.gameState, vc::GameState::Menu);

    press(vc::KeyX);
    frames(2);
    expectSameScreen("menu fading out");
    ASSERT_TRUE(framesUntil([&] { return w.gameState == vc::GameState::Play; }));
    frames(3);
    expectSameScreen("stage 1 fading in");
    ASSERT_TRUE(framesUntil([&] { return w.bannerFade > 30; }));
    expectSameScreen("stage 1 banner");
    for (int second = 0; second < 12; ++second) {
        w.health = 100;
        frames(50);
    }
    expectSameScreen("play with the HUD");
    press(vc::KeyC);
    frames(10);
    ASSERT_TRUE(w.paused);
    expectSameScreen("paused");
    press(vc::KeyC);
    frames(2);
    expectSameScreen("play again");

    // Stage 2 a few seconds before its end, as far as its exit.
    vc::showStageSky(w, 2);
    w.stage = 2;
    vc::loadLevel(w, 2);
    w.progress = -515;
    w.bannerShown = true;
    ASSERT_TRUE(framesUntil([&] {
        w.health = 100;
        return w.stageEndImage->getColor().getAlpha() > 60;
    }));
    expectSameScreen("stage-end image");
    ASSERT_TRUE(framesUntil([&] {
        w.health = 100;
        return w.fade > 40;
    }));
    expectSameScreen("fade to the next stage");
    ASSERT_TRUE(framesUntil([&] {
        w.health = 100;
        return w.stage == 3 && w.stageImage[2]->getColor().getAlpha() > 60;
    }));
    expectSameScreen("stage 3 banner");

    w.health = 0;
    ASSERT_TRUE(framesUntil([&] { return w.gameState == vc::GameState::GameOver; }));
    frames(2);
    expectSameScreen("game over, name entry");
    press(vc::KeyX);
    frames(2);
    expectSameScreen("game over, a letter typed");
}

} // namespace
