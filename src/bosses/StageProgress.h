#pragma once
// The stage clock's marks: the stage banner, the boss mark, leaving a cleared stage through the
// stage-end image and a fade to black, entering the next stage or finishing the game, the swap
// between stage and boss music, and the end-of-frame bookkeeping of play.
#include "stage/World.h"

namespace vc {

// Below this stage clock the boss fight (stages 1, 3, 5) or the stage end (stages 2, 4) begins.
constexpr double bossMark = -530.0;
// Below this a cleared stage is left.
constexpr double exitMark = -545.0;

// Enters the next stage, or finishes the game after stage 5, once the screen is black.
void advanceStage(World& world);
// Fades the stage banner (or, while the stage is left, the stage-end image) in and out.
void updateBanner(World& world);
// Starts leaving a cleared stage once the exit mark is passed.
void checkStageEnd(World& world);
// From the boss mark on: boss music in, and the boss routine (or, without a boss, the stage clear).
void stageEndStep(World& world);
// The last logic of the frame: music back to the stage track, power time, boss bar, health bar.
void playTail(World& world);

} // namespace vc
