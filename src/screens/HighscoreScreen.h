#pragma once
#include "stage/World.h"

namespace vc {
void highscoresStep(World& world);
void drawHighscores(World& world);
} // namespace vc
