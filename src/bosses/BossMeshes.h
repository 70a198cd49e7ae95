#pragma once
// A boss's meshes and textures are held only through its own stage: the nodes are made at start-up
// showing nothing, get their meshes as their stage begins under its black screen, and give them
// back to the engine when the stage is left.
#include "stage/World.h"

namespace vc {

// Gives the nodes of the stage's boss their meshes, reading them now if they are not held, and
// lets every other boss's meshes and textures go; stage 0 (no play) lets them all go. A mesh file
// that is missing or fails its check leaves its node showing nothing.
void holdBossMeshesOf(World& world, int stage);

} // namespace vc
