#pragma once
// Shots, hits, bursts, pickups and the kill charge of stage play.
#include "stage/World.h"

namespace vc {

// The player's fire while alive: a volley of two shots when X is held and the gun has reloaded.
void fireVolley(World& world);
// Flight of every shot in use, its hits on enemy fighters and on the player.
void bulletStep(World& world);
// A small flash at a hit, in the first free explosion slot (none free: nothing happens).
void hitBurst(World& world, const irr::core::vector3df& position, irr::video::ITexture* texture);
// The large blast of an exploding ship (the player's or a fighter's), with sound and camera shake.
void shipBlast(World& world, const irr::core::vector3df& position);
// A shot-down fighter starts its dying spin.
void startDying(World& world, AIShip& ship);
// A full charge turns into power time.
void chargePower(World& world, int amount);
void explosionStep(World& world);
void pickupStep(World& world);

} // namespace vc
