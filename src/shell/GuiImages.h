#pragma once
#include "stage/World.h"

namespace vc {
// Creates the game's 2D images in drawing order, each fully transparent, then the two fonts.
// The settings must already be loaded: the ON/OFF marks are placed from them.
void createGuiImages(World& world);
} // namespace vc
