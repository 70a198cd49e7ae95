#include "stage/PoolResets.h"

#include "shell/Particles.h"

namespace vc {

namespace {

template <typename Slot, int Count, typename InUse>
Slot* firstFree(Slot (&pool)[Count], InUse inUse) {
    for (Slot& slot : pool) {
        if (!inUse(slot)) return &slot;
    }
    return nullptr;
}

void freeShipSlot(AIShip& ship) {
    ship.free = 1;
    ship.node->setVisible(false);
    removeEmitter(ship.exhaust);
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

void releaseBullet(Bullet& bullet) {
    bullet.free = 1;
    removeEmitter(bullet.node);
}

void releasePickup(Pickup& pickup) {
    pickup.free = 1;
    removeEmitter(pickup.node);
}

void releaseExplosion(Explosion& explosion) {
    explosion.life = 0;
    removeEmitter(explosion.node);
}

void releaseShip(AIShip& ship) {
    ship.free = 1;
    ship.node->setVisible(false);
    ship.exhaust->setVisible(false);
}

void resetPoolsForPlay(World& world) {
    for (Bullet& bullet : world.bullets) bullet.node->setVisible(true);
    for (Explosion& explosion : world.explosions) explosion.node->setVisible(true);
    for (Pickup& pickup : world.pickups) pickup.node->setVisible(true);
}

void resetPoolsForNextStage(World& world) {
    for (AIShip& ship : world.ships) freeShipSlot(ship);
    for (Bullet& bullet : world.bullets) releaseBullet(bullet);
    for (Explosion& explosion : world.explosions) releaseExplosion(explosion);
    for (Pickup& pickup : world.pickups) releasePickup(pickup);
    for (Explosion& fire : world.wreckFires) releaseExplosion(fire);
    world.wreckFireCount = 0;
    world.wreckFinalBlast = false;
}

void resetPoolsForGameOver(World& world) {
    resetPoolsForNextStage(world);
    for (AIShip& ship : world.ships) ship.exhaust->setVisible(false);
    for (Bullet& bullet : world.bullets) bullet.node->setVisible(false);
    for (Explosion& explosion : world.explosions) explosion.node->setVisible(false);
    for (Pickup& pickup : world.pickups) pickup.node->setVisible(false);
    for (Explosion& fire : world.wreckFires) fire.node->setVisible(false);
}

} // namespace vc
