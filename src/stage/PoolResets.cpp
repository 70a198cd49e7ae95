/*
 * Finds free slots in the World's bullet, pickup, explosion and ship pools, gives them back and
 * resets them all together. Bullets, pickups and ships are in use while their free field is not 1,
 * explosions while life is not 0. A release writes that field, then changes the scene node at the
 * same index. The next-stage reset releases every slot, and the game-over reset runs it first.
 */
#include "stage/PoolResets.h"

#include "shell/Particles.h"

namespace vc {

namespace {

// The returned slot is not marked, so a second call before the caller takes it yields the same
// one.
template <typename Slot, int Count, typename InUse>
Slot* firstFree(Slot (&pool)[Count], InUse inUse) {
    for (Slot& slot : pool) {
        if (!inUse(slot)) return &slot;
    }
    return nullptr;
}

// Unlike releaseShip, this removes the exhaust's emitter and leaves the exhaust node's visibility
// alone.
void freeShipSlot(World& world, AIShip& ship) {
    ship.free = 1;
    nodeOf(world, ship)->setVisible(false);
    removeEmitter(exhaustOf(world, ship));
}

} // namespace

Bullet* firstFreeBullet(World& world) {
    return firstFree(world.bullets, [](const Bullet& b) { return b.free != 1; });
}

Pickup* firstFreePickup(World& world) {
    return firstFree(world.pickups, [](const Pickup& p) { return p.free != 1; });
}

Explosion* firstFreeExplosion(World& world) {
    return firstFree(world.explosions, [](const Explosion& e) { return e.life != 0; });
}

AIShip* firstFreeShip(World& world) {
    return firstFree(world.ships, [](const AIShip& s) { return s.free != 1; });
}

void releaseBullet(World& world, Bullet& bullet) {
    bullet.free = 1;
    removeEmitter(nodeOf(world, bullet));
}

void releasePickup(World& world, Pickup& pickup) {
    pickup.free = 1;
    removeEmitter(nodeOf(world, pickup));
}

void releaseExplosion(World& world, Explosion& explosion) {
    explosion.life = 0;
    removeEmitter(nodeOf(world, explosion));
}

void releaseShip(World& world, AIShip& ship) {
    ship.free = 1;
    nodeOf(world, ship)->setVisible(false);
    exhaustOf(world, ship)->setVisible(false);
}

// Only visibility changes here; ship models and exhausts stay as they are.
void resetPoolsForPlay(World& world) {
    for (irr::scene::ISceneNode* node : world.bulletNodes) node->setVisible(true);
    for (irr::scene::ISceneNode* node : world.explosionNodes) node->setVisible(true);
    for (irr::scene::ISceneNode* node : world.pickupNodes) node->setVisible(true);
}

void resetPoolsForNextStage(World& world) {
    for (AIShip& ship : world.ships) freeShipSlot(world, ship);
    for (Bullet& bullet : world.bullets) releaseBullet(world, bullet);
    for (Explosion& explosion : world.explosions) releaseExplosion(world, explosion);
    for (Pickup& pickup : world.pickups) releasePickup(world, pickup);
}

void resetPoolsForGameOver(World& world) {
    // This already hides the ship models, so only their exhausts need hiding below.
    resetPoolsForNextStage(world);
    for (irr::scene::ISceneNode* node : world.shipExhausts) node->setVisible(false);
    for (irr::scene::ISceneNode* node : world.bulletNodes) node->setVisible(false);
    for (irr::scene::ISceneNode* node : world.explosionNodes) node->setVisible(false);
    for (irr::scene::ISceneNode* node : world.pickupNodes) node->setVisible(false);
}

} // namespace vc
