#pragma once
// Putting the bosses away between stages and after a game.
#include "stage/World.h"

namespace vc {

// A stage starts with no boss: the fight not begun, the boss at full health, its bar and its
// nodes hidden.
void resetBosses(World& world);
// After a game the fight and its clocks go back to the start and the hidden nodes to the places
// they were made at. The boss's health is left for the next stage start.
void resetBossesForGameOver(World& world);

} // namespace vc
