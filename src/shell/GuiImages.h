#pragma once
#include "stage/World.h"

namespace vc {
// While one lives, the textures the driver makes get no mip levels. The screen's pictures are only
// ever drawn flat at their own size, which never reads a level: making them would cost time at
// every screen change (most of the first frame's, at start-up) and a third more memory.
class FlatPictures {
public:
    explicit FlatPictures(irr::video::IVideoDriver* driver);
    ~FlatPictures();
    FlatPictures(const FlatPictures&) = delete;
    FlatPictures& operator=(const FlatPictures&) = delete;

private:
    irr::video::IVideoDriver* driver_;
    bool mipMaps_;
};

// The small font: the HUD, the score screen and the screens' key hints.
constexpr const char* smallFontFile = "resources/font.png";

// Every 2D image is drawn untinted; only its alpha changes, 0 hiding it and 255 showing it whole.
void setAlpha(irr::gui::IGUIImage* image, int alpha);

// Creates the game's 2D images in drawing order, each fully transparent, then the two fonts.
// Every image is made even when its picture is missing, so the image handles are never null;
// the fonts are null when their files are missing.
// The settings must already be loaded: the ON/OFF marks are placed from them.
void createGuiImages(World& world);
// The same in two parts, for start-up: every image, in drawing order, with the pictures of the
// first menu frame (logo, menu, cursor); then the pieces 0 to laterGuiPieces() - 1, each once and
// in that order, let the loading image's picture go, give the small images their pictures and
// load the fonts. The screen-sized pictures and the stage banners come with their screen or
// stage (below).
void createMenuImages(World& world);
int laterGuiPieces();
void loadLaterGuiPiece(World& world, int piece);
// Shows exactly the images whose colour has some alpha and hides the rest. The engine draws an
// image even at alpha 0, which costs a full blend of its area for nothing, so each frame calls this
// before it draws (the drawing changes no image's colour); every image keeps its colour, place and
// drawing order.
void showOnlyVisibleImages(World& world);

// The screen-sized pictures, each held only while its screen can show it: read when the screen
// comes, in the frame that shows it first, and let go (image and driver) when it goes. An image
// without its picture is transparent, as the screens leave them. Holding a held picture, or letting
// go of one not held, does nothing.
// GameOver and GameWon are the two pictures of the name entry: after a lost game and after a won one.
enum class ScreenPicture { Logo, Scores, Settings, GameOver, GameWon };
void holdScreenPicture(World& world, ScreenPicture picture);
void releaseScreenPicture(World& world, ScreenPicture picture);
// Gives the stage's banner its picture and lets every other banner's go (stage 0: all of them).
void holdStageBanner(World& world, int stage);
} // namespace vc
