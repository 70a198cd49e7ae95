#pragma once
#include "stage/World.h"

namespace vc {
// The fight with the battleship of stage 1, one Play frame of it: its phase, then the hit test.
void bossStage1Step(World& world);
} // namespace vc
