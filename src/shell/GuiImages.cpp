#include "shell/GuiImages.h"

#include "shell/LargeBlocks.h"
#include "stage/GameRules.h"

#include <string>

namespace vc {

FlatPictures::FlatPictures(irr::video::IVideoDriver* driver)
    : driver_(driver), mipMaps_(driver->getTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS)) {
    driver_->setTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS, false);
}

FlatPictures::~FlatPictures() { driver_->setTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS, mipMaps_); }

void setAlpha(irr::gui::IGUIImage* image, int alpha) {
    image->setColor(irr::video::SColor(static_cast<irr::u32>(alpha), 255, 255, 255));
}

namespace {

using irr::core::position2di;

// Marks of the settings screen: x for on and off, y per row.
constexpr int markOnX = 312;
constexpr int markOffX = 422;
constexpr int musicMarkY = 195;
constexpr int soundMarkY = 242;

irr::video::ITexture* flatPicture(World& world, const char* file) {
    FlatPictures flat(world.driver);
    return world.driver->getTexture(file);
}

irr::gui::IGUIImage* addTransparentImage(World& world, const char* file, position2di at) {
    irr::gui::IGUIImage* image = world.guienv->addImage(flatPicture(world, file), at, true, nullptr, -1);
    setAlpha(image, 0);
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
    irr::gui::IGUIImage* World::* image;
    const char* file;
};

// The small pictures any moment of play or of the menus may show stay; the screen-sized ones and
// the stage banners are held only while their screen or stage is on (holdScreenPicture,
// holdStageBanner).
const LaterPicture laterPictures[] = {
    {&World::weaponImage, "resources/weapon.PNG"},
    {&World::musicMarkImage, "resources/menu03.png"},
    {&World::soundMarkImage, "resources/menu03.png"},
    {&World::stageEndImage, "resources/stageend.png"},
    {&World::pausedImage, "resources/paused.png"},
};
constexpr int laterPictureCount = static_cast<int>(sizeof laterPictures / sizeof laterPictures[0]);

// An image made without a picture has no size; it takes the picture's where it stands.
void givePicture(World& world, irr::gui::IGUIImage* image, const char* file) {
    irr::video::ITexture* picture = flatPicture(world, file);
    image->setImage(picture);
    if (picture) {
        const irr::core::dimension2di size(picture->getOriginalSize());
        image->setRelativePosition(irr::core::recti(image->getRelativePosition().UpperLeftCorner, size));
    }
}

// The image goes back to how it was made without a picture, and the picture leaves the driver.
void takePicture(World& world, irr::gui::IGUIImage* image) {
    irr::video::ITexture* picture = image->getImage();
    if (!picture) return;
    image->setImage(nullptr);
    image->setRelativePosition(irr::core::recti(image->getRelativePosition().UpperLeftCorner, irr::core::dimension2di(0, 0)));
    world.driver->removeTexture(picture);
}

void holdPicture(World& world, irr::gui::IGUIImage* image, const char* file) {
    if (!image->getImage()) givePicture(world, image, file);
}

struct ScreenPictureFile {
    irr::gui::IGUIImage* World::* image;
    const char* file;
};

// In ScreenPicture's order.
const ScreenPictureFile screenPictures[] = {
    {&World::logoImage, logoPictureFile},
    {&World::statsImage, "resources/stats_screen.png"},
    {&World::settingsImage, "resources/settings.png"},
    {&World::gameFinishedImage, "resources/game_finished.png"},
    {&World::gameFinishedImage, "resources/game_won.png"},
};

std::string bannerFile(int stage) { return "resources/stage" + std::to_string(stage) + ".png"; }

irr::gui::IGUIImage* addImageWithoutPicture(World& world, position2di at) {
    irr::gui::IGUIImage* image = world.guienv->addImage(nullptr, at, true, nullptr, -1);
    setAlpha(image, 0);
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
    // The loading image is hidden for good once the menu is lit: its picture goes first.
    if (piece == 0 && world.introImage) takePicture(world, world.introImage);
    if (piece < laterPictureCount) {
        const LaterPicture& later = laterPictures[piece];
        givePicture(world, world.*later.image, later.file);
        return;
    }
    world.font = world.guienv->getFont(smallFontFile);
    world.font2 = world.guienv->getFont("resources/font2.PNG");
}

void createGuiImages(World& world) {
    createMenuImages(world);
    for (int piece = 0; piece < laterGuiPieces(); ++piece) loadLaterGuiPiece(world, piece);
}

void holdScreenPicture(World& world, ScreenPicture which) {
    const ScreenPictureFile& picture = screenPictures[static_cast<int>(which)];
    holdPicture(world, world.*picture.image, picture.file);
}

void releaseScreenPicture(World& world, ScreenPicture which) {
    irr::gui::IGUIImage* image = world.*screenPictures[static_cast<int>(which)].image;
    if (!image->getImage()) return;
    takePicture(world, image);
    giveFreedPagesBack();
}

void holdStageBanner(World& world, int stage) {
    for (int n = 1; n <= stageCount; ++n)
        if (n != stage) takePicture(world, world.stageImage[n - 1]);
    if (stage >= 1 && stage <= stageCount) holdPicture(world, world.stageImage[stage - 1], bannerFile(stage).c_str());
}

} // namespace vc
