#pragma once
#include "MeshBuilder.h"

namespace meshgen {

// Every model is built in model units for the game's node scale of 0.02 (50 units = 1 world unit),
// y up, with the bow toward model -z: the engine turns -z toward the player at a y rotation of
// 180 and away from the camera at 0.

MeshBuilder buildPlayerShip();
// Close (fine = true) and distant versions of the same fighter.
MeshBuilder buildEnemyFighter(bool fine);
MeshBuilder buildTrafficShip();
MeshBuilder buildBattleship();
MeshBuilder buildDestroyer();
MeshBuilder buildStationCore();
// The two rings turning above (upper = true) and below the core.
MeshBuilder buildStationRing(bool upper);

// A block of a ring around the y axis between two angles (radians), radii and heights.
void ringBlock(MeshBuilder& mesh, float angle0, float angle1, float innerRadius, float outerRadius, float low,
               float high, const Paint& paint);

} // namespace meshgen
