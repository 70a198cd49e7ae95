#pragma once
// The slot rules of the four fixed pools: a slot is taken by scanning from slot 0 for the first one
// not in use (none free: the request is dropped), and given back by the owner's rule. The three
// mass resets bring every slot of every pool into the state a new game, a new stage or the
// game-over screen needs.
#include "stage/World.h"

namespace vc {

// The first slot not in use, or nullptr when the pool is full.
Bullet* firstFreeBullet(World& world);
Pickup* firstFreePickup(World& world);
Explosion* firstFreeExplosion(World& world);
AIShip* firstFreeShip(World& world);

// Giving a slot back. A bullet keeps its node visible so the flame already emitted fades out;
// a ship's exhaust keeps its emitter until the slot is spawned again or reset.
void releaseBullet(World& world, Bullet& bullet);
void releasePickup(World& world, Pickup& pickup);
void releaseExplosion(World& world, Explosion& explosion);
void releaseShip(World& world, AIShip& ship);

// Start of play: the shot, burst and pickup systems hidden by the last game over are shown again.
void resetPoolsForPlay(World& world);
// Next stage: every slot given back, every emitter removed; ships hidden.
void resetPoolsForNextStage(World& world);
// Game over: as for the next stage, and every node of every pool hidden.
void resetPoolsForGameOver(World& world);

} // namespace vc
