#pragma once
#include "stage/World.h"

namespace vc {
// The logic of one Play frame: the fixed sequence of stage-play steps.
void playStep(World& world);
} // namespace vc
