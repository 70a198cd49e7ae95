#include "StageFlowFixture.h"

#include "shell/StageSkies.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The picture file a face of a box shows, without its folder; "" for none.
std::string faceFile(irr::scene::ISceneNode* box, irr::u32 face) {
    const irr::video::ITexture* picture = box->getMaterial(face).getTexture(0);
    if (!picture) return "";
    const std::string path = picture->getName().getPath().c_str();
    return path.substr(path.rfind('/') + 1);
}

bool loaded(vc::World& w, const std::string& file) {
    for (irr::u32 i = 0; i < w.driver->getTextureCount(); ++i) {
        const std::string path = w.driver->getTextureByIndex(i)->getName().getPath().c_str();
        if (path.size() >= file.size() && path.compare(path.size() - file.size(), file.size(), file) == 0) return true;
    }
    return false;
}

// Only the stage in play holds its sky pictures; the box shown has them on the faces play shows.
TEST(StageSkies, OnlyTheStageShownHoldsItsPictures) {
    vctest::HeadlessGame game;
    vc::World& w = game.world();
    for (int n = 1; n <= vc::stageCount; ++n) {
        SCOPED_TRACE("before play, stage " + std::to_string(n));
        EXPECT_FALSE(w.skyBox[n - 1]->isVisible());
        EXPECT_FALSE(loaded(w, "skybox_mid" + std::to_string(n) + ".jpg"));
    }

    // Stage by stage, play ended (0), and a new game.
    for (int stage : {1, 2, 3, 0, 1}) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        if (stage == 0) vc::hideStageSkies(w);
        else vc::showStageSky(w, stage);
        for (int n = 1; n <= vc::stageCount; ++n) {
            SCOPED_TRACE("box " + std::to_string(n));
            const bool shown = n == stage;
            EXPECT_EQ(w.skyBox[n - 1]->isVisible(), shown);
            for (const char* face : {"mid", "right", "left", "floor"})
                EXPECT_EQ(loaded(w, std::string("skybox_") + face + std::to_string(n) + ".jpg"), shown) << face;
        }
        EXPECT_TRUE(loaded(w, "skybox_wtf.jpg"));
        if (stage == 0) continue;
        // Front, left, back, right, top, bottom; the left face shows the picture named right.
        const std::string n = std::to_string(stage);
        irr::scene::ISceneNode* box = w.skyBox[stage - 1];
        const std::string faces[6] = {"skybox_mid" + n + ".jpg", "skybox_right" + n + ".jpg", "skybox_wtf.jpg",
                                      "skybox_left" + n + ".jpg", "skybox_wtf.jpg", "skybox_floor" + n + ".jpg"};
        for (irr::u32 face = 0; face < 6; ++face) EXPECT_EQ(faceFile(box, face), faces[face]) << "face " << face;
    }
}

} // namespace
