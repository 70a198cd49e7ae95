#include "shell/GuiImages.h"

namespace vc {

namespace {

using irr::core::position2di;

// Marks of the settings screen: x for on and off, y per row.
constexpr int markOnX = 312;
constexpr int markOffX = 422;
constexpr int musicMarkY = 195;
constexpr int soundMarkY = 242;

irr::gui::IGUIImage* addTransparentImage(World& world, const char* file, position2di at) {
    irr::gui::IGUIImage* image = world.guienv->addImage(world.driver->getTexture(file), at, true, nullptr, -1);
    image->setColor(irr::video::SColor(0, 255, 255, 255));
    return image;
}

// The images createGuiImages makes, the stage banners aside. The loading image is not one of
// them: it is hidden for good after start-up, whatever its colour.
irr::gui::IGUIImage* World::* const singleImages[] = {
    &World::weaponImage,    &World::logoImage,     &World::statsImage,        &World::menuCursorImage,
    &World::musicMarkImage, &World::soundMarkImage, &World::menuImage,        &World::settingsImage,
    &World::gameFinishedImage, &World::stageEndImage, &World::pausedImage,
};

void showIfVisible(irr::gui::IGUIImage* image) { image->setVisible(image->getColor().getAlpha() > 0); }

} // namespace

void showOnlyVisibleImages(World& world) {
    for (irr::gui::IGUIImage* World::* image : singleImages) showIfVisible(world.*image);
    for (irr::gui::IGUIImage* image : world.stageImage) showIfVisible(image);
}

void createGuiImages(World& world) {
    world.weaponImage = addTransparentImage(world, "resources/weapon_powerup.PNG", {4, 4});
    world.weaponImage->setImage(world.driver->getTexture("resources/weapon.PNG"));
    world.logoImage = addTransparentImage(world, "resources/corvane_logo.jpg", {0, 0});
    world.statsImage = addTransparentImage(world, "resources/stats_screen.png", {0, 0});
    world.menuCursorImage = addTransparentImage(world, "resources/menu02.png", {170, 338});
    world.musicMarkImage =
        addTransparentImage(world, "resources/menu03.png", {world.musicOn ? markOnX : markOffX, musicMarkY});
    world.soundMarkImage =
        addTransparentImage(world, "resources/menu03.png", {world.soundOn ? markOnX : markOffX, soundMarkY});
    world.menuImage = addTransparentImage(world, "resources/menu01.png", {161, 325});
    world.settingsImage = addTransparentImage(world, "resources/settings.png", {0, 0});
    world.gameFinishedImage = addTransparentImage(world, "resources/game_finished.png", {0, 0});
    const position2di stagePositions[stageCount] = {{123, 175}, {113, 170}, {114, 171}, {113, 170}, {116, 175}};
    const char* const stageFiles[stageCount] = {"resources/stage1.png", "resources/stage2.png", "resources/stage3.png",
                                                "resources/stage4.png", "resources/stage5.png"};
    for (int i = 0; i < stageCount; ++i) world.stageImage[i] = addTransparentImage(world, stageFiles[i], stagePositions[i]);
    world.stageEndImage = addTransparentImage(world, "resources/stageend.png", {0, 176});
    world.pausedImage = addTransparentImage(world, "resources/paused.png", {81, 152});

    world.font = world.guienv->getFont("resources/font.png");
    world.font2 = world.guienv->getFont("resources/font2.PNG");
}

} // namespace vc
