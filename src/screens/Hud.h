#pragma once
#include "stage/World.h"

namespace vc {
// The head-up display of Play, drawn over the 3D scene.
void drawHud(World& world);
} // namespace vc
