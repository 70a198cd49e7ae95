#pragma once
// How the game's flames and bursts are made, in one place.
//
// Every flame is a particle system with the additive-colour material and particles born at full
// strength (255, 255, 255, 255) that the fade-out affector takes to black: with vertex alpha and
// transparent start colours the OpenGL driver would draw them invisible. Start sizes are set on
// the emitter itself, since the node's own particle size is ignored once an emitter is set.
#include <irrlicht.h>

namespace vc {

struct EmitterSettings {
    irr::core::vector3df direction;
    irr::u32 minPerSecond;
    irr::u32 maxPerSecond;
    irr::u32 minLifeMs;
    irr::u32 maxLifeMs;
    irr::s32 maxAngleDegrees;
    float size; // particle width and height
};

constexpr irr::video::E_MATERIAL_TYPE flameMaterial = irr::video::EMT_TRANSPARENT_ADD_COLOR;
inline irr::video::SColor flameStartColour() { return irr::video::SColor(255, 255, 255, 255); }
constexpr irr::u32 fadeOutMs = 1000;

// Gives the system a new box emitter (box in the node's own coordinates) and drops our reference.
void setBoxEmitter(irr::scene::IParticleSystemSceneNode* system, const irr::core::aabbox3df& box,
                   const EmitterSettings& settings);
// The engine's point emitter: at most one particle per frame, whatever the rate asks for. Right for
// the player's orbiting trail, whose nominal rate (20000 per second) would otherwise flood the scene.
void setPointEmitter(irr::scene::IParticleSystemSceneNode* system, const EmitterSettings& settings);
// A burst from one point at the full rate: a sphere of tiny radius. The point emitter would starve
// short explosions at ordinary frame rates.
void setBurstEmitter(irr::scene::IParticleSystemSceneNode* system, const EmitterSettings& settings);
void removeEmitter(irr::scene::IParticleSystemSceneNode* system);
// Adds a fade-out affector toward transparent black over fadeOutMs and drops our reference.
void addFadeOut(irr::scene::IParticleSystemSceneNode* system);
// Adds an affector the caller made and drops the caller's reference: the node holds it from now on.
void giveAffector(irr::scene::IParticleSystemSceneNode* system, irr::scene::IParticleAffector* affector);
// Sets the texture of material layer 0, loaded through the driver's cache.
void setFlameTexture(irr::scene::ISceneNode* node, irr::video::IVideoDriver* driver, const char* file);

} // namespace vc
