#pragma once
#include "stage/World.h"

namespace vc {
// The fight with the destroyer of stage 3, one Play frame of it: its phase, then the hit test.
void bossStage3Step(World& world);
} // namespace vc
