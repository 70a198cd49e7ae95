#pragma once
#include "stage/World.h"

namespace vc {
// Plays a one-shot 2D effect, only while sound effects are on.
void playEffect(World& world, const char* file);
} // namespace vc
