#pragma once
#include "stage/World.h"

namespace vc {
void menuStep(World& world);
void settingsStep(World& world);
// While the menu's fade-in has yet to reach its first step, draws the logo once a frame at its
// alpha of 0. Nothing reaches the screen (the engine's 2D alpha test lets no pixel of it
// through), but the renderer makes its program for the logo's way of drawing in these frames,
// which the fade-in spends waiting anyway, rather than in the first frame that shows the logo.
void drawLogoBeforeItShows(World& world);
} // namespace vc
