#pragma once
#include "stage/World.h"

namespace vc {
void gameOverStep(World& world);
void drawGameOver(World& world);
} // namespace vc
