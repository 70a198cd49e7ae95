// Draws each mesh with the OpenGL driver under a private Xvfb display, posed and lit as in play,
// and checks that it shows up where it should. The screenshots stay in the build folder
// (tests/assets_meshes/screens) for a look by eye.
#include "MeshCatalogue.h"
#include "VirtualScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace irr;

class MeshScreenshot : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        display = new vctest::VirtualScreen("/dev/null");
        if (display->display().empty()) return;
        setenv("DISPLAY", display->display().c_str(), 1);
        device = createDevice(video::EDT_OPENGL, core::dimension2d<u32>(640, 480), 32, false, false, false);
        std::filesystem::create_directories(screensDir());
    }
    static void TearDownTestSuite() {
        if (device) device->drop();
        device = nullptr;
        delete display;
        display = nullptr;
    }
    void SetUp() override {
        if (!device) GTEST_SKIP() << "no Xvfb or no OpenGL driver";
        resetScene();
    }

    // An empty scene with the game's camera.
    void resetScene() {
        device->getSceneManager()->clear();
        scene::ICameraSceneNode* camera = device->getSceneManager()->addCameraSceneNode(0, {0, 0, 0}, {0, 0, 100});
        camera->setPosition({0, 0.5f, 0});
        camera->setTarget({0, 0, -1});
    }

    static std::string screensDir() { return VELMOR_BINARY_DIR "/tests/assets_meshes/screens"; }

    scene::IAnimatedMeshSceneNode* place(const meshtest::MeshCase& c) {
        scene::ISceneManager* smgr = device->getSceneManager();
        scene::IAnimatedMesh* mesh = smgr->getMesh((std::string(VELMOR_GAME_DIR) + "/" + c.path).c_str());
        if (!mesh) return nullptr;
        scene::IAnimatedMeshSceneNode* node = smgr->addAnimatedMeshSceneNode(mesh);
        node->setScale({0.02f, 0.02f, 0.02f});
        node->setPosition(c.position);
        node->setRotation(c.rotation);
        node->setMaterialFlag(video::EMF_NORMALIZE_NORMALS, true);
        node->setMaterialFlag(video::EMF_LIGHTING, false);
        return node;
    }

    // Draws one frame on black and returns it; also saved as screens/<name>.png.
    video::IImage* shoot(const std::string& name) {
        video::IVideoDriver* driver = device->getVideoDriver();
        for (int i = 0; i < 2; ++i) {
            device->run();
            driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
            device->getSceneManager()->drawAll();
            driver->endScene();
        }
        // The driver's own screenshot reads the front buffer, which Mesa under Xvfb leaves black;
        // the X server's picture of the root window (the window fills the screen) is what is shown.
        const std::string file = screensDir() + "/" + name + ".png";
        std::filesystem::remove(file);
        const std::string command = "import -display " + display->display() + " -window root " + file;
        if (std::system(command.c_str()) != 0) return nullptr;
        return driver->createImageFromFile(file.c_str());
    }

    static bool lit(const video::IImage* image, int x, int y) {
        const video::SColor c = image->getPixel(static_cast<u32>(x), static_cast<u32>(y));
        return c.getRed() > 24 || c.getGreen() > 24 || c.getBlue() > 24;
    }

    // Screen rectangle of the node's bounding box.
    core::rect<s32> screenBox(scene::ISceneNode* node) {
        scene::ISceneCollisionManager* coll = device->getSceneManager()->getSceneCollisionManager();
        core::vector3df corners[8];
        node->updateAbsolutePosition();
        node->getTransformedBoundingBox().getEdges(corners);
        core::rect<s32> box(10000, 10000, -10000, -10000);
        for (const core::vector3df& p : corners) {
            const core::position2d<s32> s = coll->getScreenCoordinatesFrom3DPosition(p);
            box.UpperLeftCorner.X = std::min(box.UpperLeftCorner.X, s.X);
            box.UpperLeftCorner.Y = std::min(box.UpperLeftCorner.Y, s.Y);
            box.LowerRightCorner.X = std::max(box.LowerRightCorner.X, s.X);
            box.LowerRightCorner.Y = std::max(box.LowerRightCorner.Y, s.Y);
        }
        box.clipAgainst(core::rect<s32>(0, 0, 640, 480));
        return box;
    }

    static vctest::VirtualScreen* display;
    static IrrlichtDevice* device;
};

vctest::VirtualScreen* MeshScreenshot::display = nullptr;
IrrlichtDevice* MeshScreenshot::device = nullptr;

// Every mesh in its play pose shows inside its own screen box and nowhere else; then, seen from the
// same direction but close enough to fill the view, it covers a good share of that box.
TEST_F(MeshScreenshot, EachMeshShowsWhereItIsPlaced) {
    for (const meshtest::MeshCase& c : meshtest::meshCases()) {
        SCOPED_TRACE(c.name);
        resetScene();
        scene::IAnimatedMeshSceneNode* node = place(c);
        ASSERT_NE(node, nullptr);
        for (bool close : {false, true}) {
            SCOPED_TRACE(close ? "close" : "as in play");
            if (close) {
                scene::ICameraSceneNode* camera = device->getSceneManager()->getActiveCamera();
                const float radius = node->getTransformedBoundingBox().getExtent().getLength() * 0.5f;
                const core::vector3df from = (camera->getPosition() - c.position).normalize();
                camera->setPosition(c.position + from * (radius * 1.6f));
                camera->setTarget(c.position);
                camera->setNearValue(radius * 0.1f);
            }
            video::IImage* shot = shoot(std::string(c.name) + (close ? "_close" : ""));
            ASSERT_NE(shot, nullptr);
            core::rect<s32> box = screenBox(node);
            box.UpperLeftCorner -= core::position2d<s32>(3, 3);
            box.LowerRightCorner += core::position2d<s32>(3, 3);
            int inside = 0, outside = 0;
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 640; ++x)
                    if (lit(shot, x, y)) (box.isPointInside({x, y}) ? inside : outside) += 1;
            EXPECT_EQ(outside, 0);
            EXPECT_GT(inside, close ? box.getArea() / 12 : box.getArea() / 20)
                << "box " << box.UpperLeftCorner.X << "," << box.UpperLeftCorner.Y << " " << box.getWidth() << "x"
                << box.getHeight();
            shot->drop();
        }
    }
}

// The station's three parts together, and a play scene with the player among fighters, for the eye;
// the player's ship must show its engines' cyan glow toward the camera (it flies away from it).
TEST_F(MeshScreenshot, PlaySceneShowsThePlayerFromBehind) {
    const auto& cases = meshtest::meshCases();
    for (const meshtest::MeshCase& c : cases)
        if (std::string(c.name) == "player" || std::string(c.name) == "fighterClose" ||
            std::string(c.name) == "fighterFar") {
            ASSERT_NE(place(c), nullptr);
        }
    meshtest::MeshCase side = cases[1];
    side.position = {1.6f, -2, -9};
    place(side);
    video::IImage* shot = shoot("playScene");
    ASSERT_NE(shot, nullptr);
    int engineGlow = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const video::SColor p = shot->getPixel(static_cast<u32>(x), static_cast<u32>(y));
            if (p.getBlue() > 220 && p.getGreen() > 180 && p.getRed() < 170) ++engineGlow;
        }
    EXPECT_GT(engineGlow, 20);
    shot->drop();
}

TEST_F(MeshScreenshot, StationPartsTogether) {
    for (const meshtest::MeshCase& c : meshtest::meshCases())
        if (std::string(c.name).rfind("station", 0) == 0) {
            ASSERT_NE(place(c), nullptr);
        }
    video::IImage* shot = shoot("stationGroup");
    ASSERT_NE(shot, nullptr);
    int litPixels = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) litPixels += lit(shot, x, y) ? 1 : 0;
    EXPECT_GT(litPixels, 640 * 480 / 10);
    shot->drop();
}

} // namespace
