#pragma once
#include "stage/World.h"

namespace vc {
// The fight with the space station of stage 5, one Play frame of it: its phase, then the hit test.
void bossStage5Step(World& world);
} // namespace vc
