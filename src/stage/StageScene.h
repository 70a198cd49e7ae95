#pragma once
// What a stage shows of its own: its sky, its boss and its banner. Only the stage in play holds
// their pictures and meshes: they are read as the stage begins, under its black screen, and the
// stage before lets its own go.
#include "stage/World.h"

namespace vc {

// Shows the stage's sky and holds its boss's meshes and its banner's picture, letting every other
// stage's go; stage 0 (play over) holds none. Calling it again for the same stage does nothing.
void showStageScene(World& world, int stage);

} // namespace vc
