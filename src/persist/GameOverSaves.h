#pragma once
#include "stage/World.h"

namespace vc {
void savePlayerName(World& world);
// Adds the finished game's play time and score to the statistics, then writes them.
void savePlayedGame(World& world);
void saveTopScores(World& world);
} // namespace vc
