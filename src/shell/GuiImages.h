#pragma once
#include "stage/World.h"

namespace vc {
// Creates the game's 2D images in drawing order, each fully transparent, then the two fonts.
// Every image is made even when its picture is missing, so the image handles are never null;
// the fonts are null when their files are missing.
// The settings must already be loaded: the ON/OFF marks are placed from them.
void createGuiImages(World& world);
// The same in two parts, for start-up: every image, in drawing order, with the pictures of the
// first menu frame (logo, menu, cursor); then the pieces 0 to laterGuiPieces() - 1, each once and
// in that order, give the other images their pictures and load the fonts.
void createMenuImages(World& world);
int laterGuiPieces();
void loadLaterGuiPiece(World& world, int piece);
// Shows exactly the images whose colour has some alpha and hides the rest. The engine draws an
// image even at alpha 0, which costs a full blend of its area for nothing, so each frame calls this
// before it draws (the drawing changes no image's colour); every image keeps its colour, place and
// drawing order.
void showOnlyVisibleImages(World& world);
} // namespace vc
