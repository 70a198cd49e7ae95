#pragma once
#include "stage/World.h"

namespace vc {
// Reads "levels/level<n>" (relative to the working folder) into the level table.
// A missing or foreign file leaves the table as it was. A file announcing more entries than the
// table holds loads the first levelTableSize; a file that ends early loads the entries it holds;
// levelCount is always the number of entries really read (0 for a negative count).
void loadLevel(World& world, int stageNumber);
} // namespace vc
