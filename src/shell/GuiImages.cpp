#include "shell/GuiImages.h"

#include "stage/GameRules.h"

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

namespace {

// The images of the first menu frame keep their pictures from the start; the others are made
// without one and get it later, in this order.
struct LaterPicture {
    irr::gui::IGUIImage* World::* single;
    int stage;  // for a stage banner (1 to stageCount) when single is null
    const char* file;
};

const LaterPicture laterPictures[] = {
    {&World::weaponImage, 0, "resources/weapon.PNG"},
    {&World::statsImage, 0, "resources/stats_screen.png"},
    {&World::musicMarkImage, 0, "resources/menu03.png"},
    {&World::soundMarkImage, 0, "resources/menu03.png"},
    {&World::settingsImage, 0, "resources/settings.png"},
    {&World::gameFinishedImage, 0, "resources/game_finished.png"},
    {nullptr, 1, "resources/stage1.png"},
    {nullptr, 2, "resources/stage2.png"},
    {nullptr, 3, "resources/stage3.png"},
    {nullptr, 4, "resources/stage4.png"},
    {nullptr, 5, "resources/stage5.png"},
    {&World::stageEndImage, 0, "resources/stageend.png"},
    {&World::pausedImage, 0, "resources/paused.png"},
};
constexpr int laterPictureCount = static_cast<int>(sizeof laterPictures / sizeof laterPictures[0]);

// An image made without a picture has no size; it takes the picture's where it stands.
void givePicture(World& world, irr::gui::IGUIImage* image, const char* file) {
    irr::video::ITexture* picture = world.driver->getTexture(file);
    image->setImage(picture);
    if (picture) {
        const irr::core::dimension2di size(picture->getOriginalSize());
        image->setRelativePosition(irr::core::recti(image->getRelativePosition().UpperLeftCorner, size));
    }
}

irr::gui::IGUIImage* addImageWithoutPicture(World& world, position2di at) {
    irr::gui::IGUIImage* image = world.guienv->addImage(nullptr, at, true, nullptr, -1);
    image->setColor(irr::video::SColor(0, 255, 255, 255));
    return image;
}

} // namespace

void createMenuImages(World& world) {
    world.weaponImage = addImageWithoutPicture(world, {4, 4});
    world.logoImage = addTransparentImage(world, logoPictureFile, {0, 0});
    world.statsImage = addImageWithoutPicture(world, {0, 0});
    world.menuCursorImage = addTransparentImage(world, "resources/menu02.png", {170, 338});
    world.musicMarkImage = addImageWithoutPicture(world, {world.musicOn ? markOnX : markOffX, musicMarkY});
    world.soundMarkImage = addImageWithoutPicture(world, {world.soundOn ? markOnX : markOffX, soundMarkY});
    world.menuImage = addTransparentImage(world, "resources/menu01.png", {161, 325});
    world.settingsImage = addImageWithoutPicture(world, {0, 0});
    world.gameFinishedImage = addImageWithoutPicture(world, {0, 0});
    const position2di stagePositions[stageCount] = {{123, 175}, {113, 170}, {114, 171}, {113, 170}, {116, 175}};
    for (int i = 0; i < stageCount; ++i) world.stageImage[i] = addImageWithoutPicture(world, stagePositions[i]);
    world.stageEndImage = addImageWithoutPicture(world, {0, 176});
    world.pausedImage = addImageWithoutPicture(world, {81, 152});
}

int laterGuiPieces() { return laterPictureCount + 1; }

void loadLaterGuiPiece(World& world, int piece) {
    if (piece < laterPictureCount) {
        const LaterPicture& later = laterPictures[piece];
        givePicture(world, later.single ? world.*later.single : world.stageImage[later.stage - 1], later.file);
        return;
    }
    world.font = world.guienv->getFont("resources/font.png");
    world.font2 = world.guienv->getFont("resources/font2.PNG");
}

void createGuiImages(World& world) {
    createMenuImages(world);
    for (int piece = 0; piece < laterGuiPieces(); ++piece) loadLaterGuiPiece(world, piece);
}

} // namespace vc
