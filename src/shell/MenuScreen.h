/*
 * Declares the per-frame logic of the menu and settings states.
 */
#pragma once
#include "stage/World.h"

namespace vc {
void menuStep(World& world);
void settingsStep(World& world);
} // namespace vc
