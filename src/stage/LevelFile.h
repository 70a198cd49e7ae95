#pragma once
#include "stage/World.h"

namespace vc {
// Reads "levels/level<n>" into the level table; a missing or foreign file leaves the table as it was.
void loadLevel(World& world, int stageNumber);
} // namespace vc
