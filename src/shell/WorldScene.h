#pragma once
#include "stage/World.h"

namespace vc {
// Makes every 3D object the game will ever show; called once by start-up. Afterwards every node
// handle of the world (player, flames, camera, sky boxes, bosses, pool slots) is set: the engine's
// particle, camera and sky box nodes cannot fail to be made, and a missing mesh file gives a node
// with an empty mesh. The bosses' nodes are made with the empty mesh: their stage gives them their
// meshes (bosses/BossMeshes.h). So the per-frame steps use the handles unchecked; only meshes,
// textures and sounds may be missing.
void createWorldScene(World& world);
// The same in pieces, for start-up to make after the first menu frame: the pieces 0 to
// worldScenePieces() - 1, each once and in that order, make what createWorldScene makes.
int worldScenePieces();
void createWorldScenePiece(World& world, int piece);
} // namespace vc
