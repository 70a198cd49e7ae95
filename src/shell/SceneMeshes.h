#pragma once
// Meshes as the scene takes them: every file checked before the engine reads it, and an empty mesh
// standing in for one that is missing, broken or not held at the moment.
#include "stage/World.h"

namespace vc {

// The mesh of the file, from the cache or read now; null when the file is missing or fails the
// check (such a file is never handed to the engine).
irr::scene::IAnimatedMesh* loadCheckedMesh(World& world, const char* file);
// One mesh with nothing in it, shared by every node that shows nothing.
irr::scene::IAnimatedMesh* emptyMesh();
// Takes the node's mesh out of the cache and its textures out of the driver (those no other cached
// mesh uses), leaving the node with the empty mesh. Nothing happens to a node already showing it.
void releaseNodeMesh(World& world, irr::scene::IAnimatedMeshSceneNode* node);

} // namespace vc
