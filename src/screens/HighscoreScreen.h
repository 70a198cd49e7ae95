#pragma once
#include "screens/ScreenText.h"
#include "stage/World.h"

namespace vc {

// The highscore and statistics screen: logic once per frame, then its texts after the GUI images.
void highscoresStep(World& world);
// Lays out the screen's texts; also recomputes the number of online rows shown.
void layoutHighscores(World& world, ScreenTextList& texts);
void drawHighscores(World& world);

// Online rows visible at once.
constexpr int onlineRowsVisible = 16;

} // namespace vc
