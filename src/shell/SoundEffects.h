#pragma once
#include "stage/World.h"

namespace vc {
// The game's effects.
constexpr const char* chooseBeepFile = "resources/beep.wav"; // a choice made on a screen
constexpr const char* stepBeepFile = "resources/beep2.wav";  // a cursor or a value moved
constexpr const char* shotSoundFile = "resources/shoot.wav";
constexpr const char* blastSoundFile = "resources/explo.wav";
constexpr const char* flareSoundFile = "resources/flare.wav";
constexpr const char* finishSoundFile = "resources/finish.mp3"; // the game won

// Plays a one-shot 2D effect, only while sound effects are on.
void playEffect(World& world, const char* file);
} // namespace vc
