#pragma once
#include "stage/World.h"

namespace vc {
// The boss routine of the current boss stage (1, 3 or 5), run from the boss mark on.
void bossStep(World& world);
} // namespace vc
