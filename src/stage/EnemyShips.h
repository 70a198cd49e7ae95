#pragma once
#include "stage/World.h"

namespace vc {
// Background traffic, spawned only while the game runs above 40 frames per second (the frame's
// reading in world.frameRate).
void trafficStep(World& world);
// The same with the frame rate given.
void trafficStep(World& world, irr::s32 framesPerSecond);
// Movement, fire, ramming and explosion of every ship in use.
void shipStep(World& world);
// Sets up a free ship slot as a fighter of the given kind entering at (x, y, z); false if the pool is full.
bool spawnFighter(World& world, float x, float y, float z, std::int8_t kind);
// The same for a fighter launched by the battleship: launched close, it has the detailed mesh from
// the start, and it keeps the sideways speed its slot's last ship had.
bool spawnWaveFighter(World& world, float x, float y, float z, std::int8_t kind);
} // namespace vc
