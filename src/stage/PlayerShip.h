#pragma once
// The player's steps of the Play frame: pause, score clock, camera and its shake, Escape,
// movement and banking, the death sequence, and the flames that follow the ship.
#include "stage/World.h"

namespace vc {

// Blinks the "paused" picture while play is paused.
void pauseBlinkStep(World& world);
// C pauses and resumes.
void pauseKeyStep(World& world);
// Points for staying alive, twice as many with power shots.
void scoreClockStep(World& world);
// Reads the ship's position and rotation for this frame and leans the camera toward it.
void cameraTargetStep(World& world);
// Escape gives up: the ship is destroyed.
void escapeStep(World& world);
// Swings the camera's up vector while a shake lasts.
void cameraShakeStep(World& world);
// Flies and fires while the hull holds; otherwise runs the death sequence, which ends the game.
void playerStep(World& world);
// Exhaust, the orbiting flame and the sound listener follow the ship.
void followShipStep(World& world);
// Ends the game: music and sound, every pool and scene object back to the start of a game,
// and the game-over screen. The score, the charge and the level table are left as they are.
void endGame(World& world);

} // namespace vc
