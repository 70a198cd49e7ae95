#include "shell/StageSkies.h"

#include <string>

namespace vc {

namespace {

constexpr const char* topPicture = "resources/skybox_wtf.jpg";

// The box's materials in the engine's order, front, left, back, right, top and bottom, by the
// picture each shows; the left face shows the picture named right, and the right face the one
// named left. nullptr is the top picture.
const char* const facePictures[6] = {"mid", "right", nullptr, "left", nullptr, "floor"};

std::string facePicture(const char* name, int stage) {
    return std::string("resources/skybox_") + name + std::to_string(stage) + ".jpg";
}

void releaseFaces(World& world, irr::scene::ISceneNode* box) {
    irr::video::ITexture* top = world.driver->getTexture(topPicture);
    for (irr::u32 face = 0; face < box->getMaterialCount(); ++face) {
        irr::video::ITexture* picture = box->getMaterial(face).getTexture(0);
        if (!picture || picture == top) continue;
        box->getMaterial(face).setTexture(0, top);
        world.driver->removeTexture(picture);
    }
}

} // namespace

void createStageSkies(World& world) {
    // A box fits its texture coordinates to the size of the pictures it is made with; every face
    // has the top picture's size, so the coordinates are right for the stage's own pictures.
    irr::video::ITexture* top = world.driver->getTexture(topPicture);
    for (irr::scene::ISceneNode*& box : world.skyBox) {
        box = world.smgr->addSkyBoxSceneNode(top, top, top, top, top, top);
        box->setVisible(false);
    }
}

void showStageSky(World& world, int stage) {
    for (int n = 1; n <= stageCount; ++n) {
        irr::scene::ISceneNode* box = world.skyBox[n - 1];
        if (n != stage) {
            box->setVisible(false);
            releaseFaces(world, box);
            continue;
        }
        for (irr::u32 face = 0; face < 6 && face < box->getMaterialCount(); ++face)
            if (facePictures[face])
                box->getMaterial(face).setTexture(0, world.driver->getTexture(facePicture(facePictures[face], n).c_str()));
        box->setVisible(true);
    }
}

void hideStageSkies(World& world) { showStageSky(world, 0); }

} // namespace vc
