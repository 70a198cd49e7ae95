#pragma once
// Shots, hits, bursts, pickups and the kill charge of stage play.
#include "shell/Particles.h"
#include "stage/World.h"

namespace vc {

// The player's fire while alive: a volley of two shots when X is held and the gun has reloaded.
// The reload countdown itself belongs to the player step, after this call.
void fireVolley(World& world);
// Flight of every shot in use, its hits on enemy fighters and on the player.
void bulletStep(World& world);
// A small flash at a hit, in the first free explosion slot (none free: nothing happens).
void hitBurst(World& world, const irr::core::vector3df& position, irr::video::ITexture* texture);
// A large fire blast in the first free explosion slot (none free: nothing happens), with the
// explosion sound and, on a still camera, a small shake. overHull as for igniteExplosion.
void fireBlast(World& world, const irr::core::vector3df& position, const EmitterSettings& settings,
               bool overHull = false);
// The large blast of an exploding ship (the player's or a fighter's).
void shipBlast(World& world, const irr::core::vector3df& position);
// Lights an explosion slot: texture, a full-rate burst emitter and a fresh fade-out, shown at the
// position for life ticks of 16 ms. overHull draws it over any hull in front of it, for blasts
// that go off inside a wreck.
void igniteExplosion(World& world, Explosion& explosion, const irr::core::vector3df& position, irr::video::ITexture* texture,
                     const EmitterSettings& settings, float life, bool overHull = false);
// A shot-down fighter starts its dying spin.
void startDying(World& world, AIShip& ship);
// Adds kill charge (at most 100); a full charge turns into power time.
void chargePower(World& world, int amount);
void explosionStep(World& world);
void pickupStep(World& world);

// Puts a shot into a free bullet slot: its flame, kind and look. The slot is in use afterwards.
struct ShotLook {
    BulletKind kind;
    irr::video::ITexture* texture;
    float scale;        // of the node, which also stretches the trail's box
    float size;         // particle width and height
    irr::u32 minPerSecond;
    irr::u32 maxPerSecond;
};
void launchShot(World& world, Bullet& bullet, const irr::core::vector3df& position, const ShotLook& look);

// Pickup drops. A pickup drops at (x, z) when chance > random(100); it is a Repair when a second
// random(100) > repairAbove, otherwise a FullRepair. A full pickup pool drops nothing.
constexpr double fighterRepairAbove = 20;
double fighterDropChance(const World& world);
void dropPickup(World& world, float x, float z, double chance, double repairAbove);

} // namespace vc
