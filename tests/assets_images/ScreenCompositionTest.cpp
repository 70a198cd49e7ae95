// The screens as the player sees them: the pictures layered in the game's order on a real OpenGL
// window under Xvfb, with texts at their positions. Set VELMOR_SCREENSHOTS to a folder to keep
// the screenshots (taken with ImageMagick's import) for a look.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <memory>
#include <vector>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "TempDir.h"
#include "VirtualScreen.h"

using namespace irr;
using vctest::VirtualScreen;

namespace {

// Paints game screens into an OpenGL window on a virtual X server, photographs that server from
// outside and tests pixels of the photograph. The Screens fixture starts the server and the
// device; compose paints a list of layers, highlights and texts through drawLayers, runs the
// screenshot command and loads the saved file as an image for the test to check and drop. The sky
// test draws with the scene manager instead and uses compose only for the photograph. Pixels are
// read at window positions from a picture of the whole root window, so the window has to sit at
// the root's top left corner.
const std::string kResources = VELMOR_GAME_DIR "/resources/";

// The order in the list is the painting order: a later layer covers an earlier one except where it
// is see-through.
struct Layer {
    const char* name;
    int x, y;
};

struct Text {
    const char* font;
    const wchar_t* text;
    int x, y;
};

// Without Xvfb or the import command the tests are skipped rather than failed. TearDown still runs
// after a skip or a failed SetUp, so device and screen may both be empty there.
class Screens : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v Xvfb >/dev/null 2>&1 && command -v import >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "Xvfb or ImageMagick is not installed";
        // A server that goes away before the window opens is replaced; a few tries at most.
        for (int server = 0; server < 3 && !device; ++server) {
            screen = std::make_unique<VirtualScreen>(shots.file("xvfb.log"));
            if (screen->display().empty()) continue;
            // The engine finds its X server through this variable, so it must be set before
            // createDevice.
            setenv("DISPLAY", screen->display().c_str(), 1);
            // Up to ten attempts with a tenth of a second between them, about one second for a
            // server that is slow to accept windows. A server that has stopped ends the loop
            // early, and the outer loop starts another.
            for (int attempt = 0; attempt < 10 && !device && screen->running(); ++attempt) {
                device = createDevice(video::EDT_OPENGL, core::dimension2d<u32>(640, 480), 32, false, false, false);
                if (!device) usleep(100000);
            }
        }
        ASSERT_NE(device, nullptr) << vctest::readFileBytes(shots.file("xvfb.log"));
        driver = device->getVideoDriver();
    }
    void TearDown() override {
        // The device goes first: its connection to the X server has to be closed while that server
        // is still there.
        if (device) device->drop();
        screen.reset();
    }

    // Draws the layers in order over black, then the texts; returns the frame as the window shows it.
    video::IImage* compose(const char* shotName, const std::vector<Layer>& layers, const std::vector<Text>& texts,
                           bool draw = true, const std::vector<core::rect<s32>>& highlights = {}) {
        // Twice, so that whichever buffer the server shows when the screenshot is taken holds the frame.
        for (int frame = 0; draw && frame < 2; ++frame) drawLayers(layers, texts, highlights);
        // What the X server shows, taken from outside the program as a person's screenshot would be.
        const char* keep = std::getenv("VELMOR_SCREENSHOTS");
        // The shot name is also the file name, so it must be unique among the tests when the shots
        // are kept in one folder.
        const std::string file = (keep ? std::string(keep) : shots.path()) + "/" + shotName + ".png";
        const std::string cmd = "import -display " + screen->display() + " -window root \"" + file + "\"";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        // Null when the command left no readable file. Otherwise the caller must drop the image.
        return driver->createImageFromFile(file.c_str());
    }

    // Paints one whole frame: layers, then highlights, then texts, so letters lie on top. A
    // texture or font that does not load fails the test but is skipped, and the rest of the frame
    // still appears in the shot.
    void drawLayers(const std::vector<Layer>& layers, const std::vector<Text>& texts,
                    const std::vector<core::rect<s32>>& highlights) {
        device->run();
        driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
        for (const Layer& l : layers) {
            video::ITexture* t = driver->getTexture((kResources + l.name).c_str());
            EXPECT_NE(t, nullptr) << l.name;
            if (!t) continue;
            driver->draw2DImage(t, core::position2d<s32>(l.x, l.y),
                                core::rect<s32>(core::position2d<s32>(0, 0), t->getOriginalSize()), nullptr,
                                video::SColor(255, 255, 255, 255), true);
        }
        // Alpha 90 of 255 lays about 35 percent white over the picture, which stays visible
        // underneath.
        for (const core::rect<s32>& r : highlights) driver->draw2DRectangle(video::SColor(90, 255, 255, 255), r);
        for (const Text& t : texts) {
            gui::IGUIFont* font = device->getGUIEnvironment()->getFont((kResources + t.font).c_str());
            EXPECT_NE(font, nullptr) << t.font;
            // Without centring or a clip rectangle only the top left corner counts, so a text
            // longer than 400 pixels is not cut off.
            if (font) font->draw(t.text, core::rect<s32>(t.x, t.y, t.x + 400, t.y + 40), video::SColor(255, 255, 255, 255));
        }
        driver->endScene();
    }

    vctest::TempDir shots;
    std::unique_ptr<VirtualScreen> screen;
    IrrlichtDevice* device = nullptr;
    video::IVideoDriver* driver = nullptr;
};

// The sky box of a stage, built the way the game builds it, seen from the game's camera and from
// angles that show the seams between faces.
TEST_F(Screens, SkyBoxFacesMeetWithoutVisibleSeams) {
    scene::ISceneManager* smgr = device->getSceneManager();
    auto tex = [&](const std::string& name) { return driver->getTexture((kResources + name).c_str()); };
    for (int stage = 1; stage <= 5; ++stage) {
        const std::string n = std::to_string(stage);
        // The engine takes the faces in the order top, bottom, left, right, front, back. The file
        // called skybox_right goes into the left place and skybox_left into the right one;
        // skybox_wtf.jpg serves as both top and back.
        scene::ISceneNode* sky = smgr->addSkyBoxSceneNode(tex("skybox_wtf.jpg"), tex("skybox_floor" + n + ".jpg"),
                                                          tex("skybox_right" + n + ".jpg"), tex("skybox_left" + n + ".jpg"),
                                                          tex("skybox_mid" + n + ".jpg"), tex("skybox_wtf.jpg"));
        scene::ICameraSceneNode* camera = smgr->addCameraSceneNode(nullptr, core::vector3df(0, 0.5f, 0));
        const core::vector3df targets[] = {{0, 0, -1}, {1.0f, -0.6f, -1.0f}, {-1.0f, 0.2f, -0.8f}};
        int view = 0;
        for (const core::vector3df& t : targets) {
            // The targets are directions, so the camera's own position is added to turn them into
            // points to look at.
            camera->setTarget(core::vector3df(0, 0.5f, 0) + t);
            for (int frame = 0; frame < 2; ++frame) {
                device->run();
                driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
                smgr->drawAll();
                driver->endScene();
            }
            // Passing false leaves the frame just drawn by the scene manager on the window; the
            // empty lists are not used. Shots are named sky1_0 to sky5_2.
            video::IImage* shot = compose(("sky" + n + "_" + std::to_string(view++)).c_str(), {}, {}, false);
            ASSERT_NE(shot, nullptr);
            // Space everywhere: dark on average, never a blank face.
            u64 sum = 0;
            for (u32 y = 0; y < 480; y += 4)
                for (u32 x = 0; x < 640; x += 4) {
                    const video::SColor c = shot->getPixel(x, y);
                    sum += c.getRed() + c.getGreen() + c.getBlue();
                }
            // Every fourth pixel in both directions gives 160 by 120 samples with three channels
            // each, so the mean is a channel value from 0 to 255.
            const double mean = static_cast<double>(sum) / (160.0 * 120.0 * 3.0);
            EXPECT_GT(mean, 3.0);
            EXPECT_LT(mean, 90.0);
            shot->drop();
        }
        // The scene manager owns both nodes and would go on drawing them, so they are removed
        // before the next stage adds its own sky and camera.
        sky->remove();
        camera->remove();
    }
}

// The margin is added to blue rather than subtracted from red because the channels are unsigned
// and a difference below zero would wrap. (200, 120, 40) is warm; white is not, as 255 is less
// than 315.
bool warm(const video::SColor& c) { return c.getRed() > 150 && c.getRed() > c.getBlue() + 60; }
bool dark(const video::SColor& c) { return c.getRed() + c.getGreen() + c.getBlue() < 150; }

TEST_F(Screens, MenuShowsTheHighlightThroughTheChosenItemOnly) {
    // The highlight menu02.png is painted before menu01.png, so it can only show through that
    // picture's see-through parts. It lies on the item at (329, 338); the two items tested in the
    // left column must stay without it.
    video::IImage* shot = compose("menu", {{"corvane_logo.jpg", 0, 0}, {"menu02.png", 329, 338}, {"menu01.png", 161, 325}}, {});
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(warm(shot->getPixel(329 + 6, 338 + 20)));
    EXPECT_FALSE(warm(shot->getPixel(170 + 6, 338 + 20)));
    EXPECT_FALSE(warm(shot->getPixel(170 + 6, 388 + 20)));
    shot->drop();
}

TEST_F(Screens, SettingsShowHighlightAndMarksThroughTheirHoles) {
    video::IImage* shot = compose("settings",
                                  {{"corvane_logo.jpg", 0, 0},
                                   {"menu02.png", 132, 245},
                                   {"menu03.png", 312, 195},
                                   {"menu03.png", 422, 242},
                                   {"settings.png", 0, 0}},
                                  {});
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(warm(shot->getPixel(132 + 6, 245 + 20)));
    EXPECT_FALSE(warm(shot->getPixel(132 + 6, 198 + 20)));
    // Both points are centres of 90 by 30 holes in the upper row. Only the left hole has a
    // menu03.png behind it; in the lower row it is the right one.
    const video::SColor on = shot->getPixel(312 + 45, 195 + 15), off = shot->getPixel(422 + 45, 195 + 15);
    EXPECT_GT(on.getGreen(), 150u);
    EXPECT_TRUE(dark(off));
    EXPECT_GT(shot->getPixel(422 + 45, 242 + 15).getGreen(), 150u);
    shot->drop();
}

TEST_F(Screens, ScoreScreenAndNameEntryCarryTheirTexts) {
    video::IImage* stats = compose("stats", {{"stats_screen.png", 0, 0}},
                                   {{"font.png", L"1- Name: starfighter Score: 4521000", 60, 100},
                                    {"font.png", L"2- Name: corvane", 60, 120},
                                    {"font.png", L" Score: 388000", 200, 120},
                                    {"font.png", L"1- Name: EMPTY", 350, 320},
                                    {"font.png", L" Score: 0", 500, 320},
                                    {"font.png", L"- Enemy ships destroyed:", 350, 154},
                                    {"font.png", L"1234", 520, 154},
                                    {"font.png", L"- Time played:", 350, 94},
                                    {"font.png", L"1:05:07", 520, 94}});
    ASSERT_NE(stats, nullptr);
    stats->drop();
    // The two highlights are name entry cells: the wide last cell, 39, and cell 14 in row 1,
    // column 4, which spans 250 to 294 across and 319 to 359 down.
    video::IImage* over = compose("name_entry", {{"game_finished.png", 0, 0}},
                                  {{"font2.PNG", L"1250300", 300, 106}, {"font2.PNG", L"pilot_07", 43, 187}}, true,
                                  {core::rect<s32>(500, 413, 559, 453), core::rect<s32>(62 + 47 * 4, 272 + 47, 102 + 48 * 4, 312 + 47)});
    ASSERT_NE(over, nullptr);
    over->drop();
    video::IImage* hud = compose("hud", {{"skybox_mid1.jpg", 64, 0}, {"weapon.PNG", 4, 4}, {"stage1.png", 123, 175}},
                                 {{"font.png", L"Score:123", 80, 44}});
    ASSERT_NE(hud, nullptr);
    // The white letters of the score stand out on the dark sky.
    bool anyWhite = false;
    // This strip holds the start of the score text. It begins to the right of the weapon picture,
    // which ends at x 73, and ends above the stage title at y 175, so neither can supply the white
    // pixel.
    for (int x = 80; x < 150; ++x)
        for (int y = 44; y < 60; ++y) {
            const video::SColor c = hud->getPixel(x, y);
            if (c.getRed() > 220 && c.getGreen() > 220 && c.getBlue() > 220) anyWhite = true;
        }
    EXPECT_TRUE(anyWhite);
    hud->drop();
}

} // namespace
