#pragma once
#include "stage/World.h"

namespace vc {
// Creates the game's 2D images in drawing order, each fully transparent, then the two fonts.
// Every image is made even when its picture is missing, so the image handles are never null;
// the fonts are null when their files are missing.
// The settings must already be loaded: the ON/OFF marks are placed from them.
void createGuiImages(World& world);
} // namespace vc
