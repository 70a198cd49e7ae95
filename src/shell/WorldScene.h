#pragma once
#include "stage/World.h"

namespace vc {
// Makes every 3D object the game will ever show; called once by start-up.
void createWorldScene(World& world);
} // namespace vc
