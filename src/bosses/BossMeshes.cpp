#include "bosses/BossMeshes.h"

#include "bosses/BossNodes.h"
#include "shell/SceneMeshes.h"

namespace vc {

namespace {

// The node's materials come from its mesh, so they are set again with every mesh it is given.
void giveMesh(World& world, const BossNodePlace& boss) {
    irr::scene::IAnimatedMeshSceneNode* node = world.*boss.node;
    if (node->getMesh() != emptyMesh()) return;
    irr::scene::IAnimatedMesh* mesh = loadCheckedMesh(world, boss.mesh);
    if (!mesh) return;
    node->setMesh(mesh);
    node->setMaterialFlag(irr::video::EMF_NORMALIZE_NORMALS, true);
    node->setMaterialFlag(irr::video::EMF_LIGHTING, false);
}

} // namespace

void holdBossMeshesOf(World& world, int stage) {
    // Every other stage's boss goes first, so two bosses are never held at once.
    for (const BossNodePlace& boss : bossNodePlaces)
        if (boss.stage != stage) releaseNodeMesh(world, world.*boss.node);
    for (const BossNodePlace& boss : bossNodePlaces)
        if (boss.stage == stage) giveMesh(world, boss);
}

} // namespace vc
