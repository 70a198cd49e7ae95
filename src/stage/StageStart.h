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
// Every fade level (screen, menu, stage banner, boss bar) moves by this much per millisecond.
constexpr double fadeRate = 1.0 / 16.0;

// The set-up of the first Play frame of a game.
void startPlay(World& world);
// Fades the scene in after a stage starts, and to black once the stage-end image is gone.
void screenFade(World& world);
// Runs the stage clock and spawns the fighters whose marks it passed this frame, in table order.
void levelStep(World& world);

} // namespace vc
