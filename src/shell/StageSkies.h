#pragma once
// The stages' sky boxes. Only the stage being played holds its pictures: the menu shows no sky,
// and an earlier stage's box under the current one would be drawn and kept for nothing.
#include "stage/World.h"

namespace vc {

// One hidden sky box per stage, every face showing the top picture until the stage is shown.
void createStageSkies(World& world);
// Gives the stage's box its pictures and shows it; every other box is hidden and lets its
// pictures go (the top picture, shared by all, stays).
void showStageSky(World& world, int stage);
// Hides every box and lets their pictures go, as when play ends.
void hideStageSkies(World& world);

} // namespace vc
