#pragma once
// The start of play, the screen fade and the stage clock with its scripted spawns.
#include "stage/World.h"

namespace vc {

// The stage clock falls by this much per millisecond; fighters scroll at the same speed.
constexpr double stageClockRate = 0.00625;
// Where every stage's clock starts.
constexpr double stageClockStart = 5.0;
// The full fade level: a black screen.
constexpr double fadeFull = 127.0;
// The lowest fade level that shows anything: a picture's alpha is twice the whole fade levels.
constexpr double firstLitFade = 1.0;
// The alpha a fade level is drawn with.
inline int fadeAlpha(double fade) { return 2 * static_cast<int>(fade); }
// Every fade level (screen, menu, stage banner, boss bar) moves by this much per millisecond.
constexpr double fadeRate = 1.0 / 16.0;

// A new game's values (the random generator goes on), when the menu starts a game: the game over
// leaves values behind, from the steps that follow it in its frame and in the slots of the pools,
// and with them a later game would not play the same inputs as the first game of a run does, so
// its replay would not hold.
void resetForNewGame(World& world);
// The set-up of the first Play frame of a game.
void startPlay(World& world);
// Fades the scene in after a stage starts, and to black once the stage-end image is gone.
void screenFade(World& world);
// Runs the stage clock and spawns the fighters whose marks it passed this frame, in table order.
void levelStep(World& world);

} // namespace vc
