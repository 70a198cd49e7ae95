/*
 * Puts the boss fight back to its start, either between stages or after a game. Both resets hide
 * all the nodes in the shared table, which must exist by then; only the one after a game also
 * moves them back.
 */
#include "bosses/BossReset.h"

#include "bosses/BossNodes.h"

namespace vc {

namespace {

void hideBossNodes(World& world) {
    for (const BossNodePlace& boss : bossNodePlaces) (world.*boss.node)->setVisible(false);
}

} // namespace

void resetBosses(World& world) {
    world.bossPhase = 0;
    world.bossHealth = fullBossHealth;
    world.bossBarFade = 0;
    hideBossNodes(world);
}

void resetBossesForGameOver(World& world) {
    world.bossPhase = 0;
    world.bossBarFade = 0;
    world.bossTimer = 0;
    world.bossCount = 0;
    hideBossNodes(world);
    for (const BossNodePlace& boss : bossNodePlaces) {
        irr::scene::IAnimatedMeshSceneNode* node = world.*boss.node;
        node->setPosition(boss.position);
        node->setRotation(boss.rotation);
    }
}

} // namespace vc
