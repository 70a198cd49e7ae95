/*
 * Creates Irrlicht particle emitters from an EmitterSettings and passes them, like affectors, to a
 * particle system node that then owns them. The box, point and burst variants share one recipe and
 * differ in the shape they ask the node for. Each gives the same colour and the same size as both
 * minimum and maximum, so particles are born alike.
 */
#include "shell/Particles.h"

namespace vc {

namespace {

constexpr float burstRadius = 0.01f;

// The node holds the emitter from now on; our reference goes.
void giveEmitter(irr::scene::IParticleSystemSceneNode* system, irr::scene::IParticleEmitter* emitter) {
    // The node takes its own reference here and releases any emitter it had. Dropping ours before
    // this call would free the new emitter too early.
    system->setEmitter(emitter);
    emitter->drop();
}

} // namespace

void setBoxEmitter(irr::scene::IParticleSystemSceneNode* system, const irr::core::aabbox3df& box,
                   const EmitterSettings& settings) {
    const irr::core::dimension2df size(settings.size, settings.size);
    irr::scene::IParticleEmitter* emitter = system->createBoxEmitter(
        box, settings.direction, settings.minPerSecond, settings.maxPerSecond, flameStartColour(), flameStartColour(),
        settings.minLifeMs, settings.maxLifeMs, settings.maxAngleDegrees, size, size);
    giveEmitter(system, emitter);
}

void setPointEmitter(irr::scene::IParticleSystemSceneNode* system, const EmitterSettings& settings) {
    const irr::core::dimension2df size(settings.size, settings.size);
    irr::scene::IParticleEmitter* emitter = system->createPointEmitter(
        settings.direction, settings.minPerSecond, settings.maxPerSecond, flameStartColour(), flameStartColour(),
        settings.minLifeMs, settings.maxLifeMs, settings.maxAngleDegrees, size, size);
    giveEmitter(system, emitter);
}

void setBurstEmitter(irr::scene::IParticleSystemSceneNode* system, const EmitterSettings& settings) {
    const irr::core::dimension2df size(settings.size, settings.size);
    // At 600 particles a second and 60 frames a second about ten are due per frame, where the
    // point emitter would give one.
    irr::scene::IParticleEmitter* emitter = system->createSphereEmitter(
        irr::core::vector3df(0, 0, 0), burstRadius, settings.direction, settings.minPerSecond, settings.maxPerSecond,
        flameStartColour(), flameStartColour(), settings.minLifeMs, settings.maxLifeMs, settings.maxAngleDegrees, size, size);
    giveEmitter(system, emitter);
}

void removeEmitter(irr::scene::IParticleSystemSceneNode* system) {
    // Particles already in flight live out their time; only new ones stop.
    system->setEmitter(nullptr);
}

void addFadeOut(irr::scene::IParticleSystemSceneNode* system) {
    // The fade covers the last fadeOutMs of a particle's life, so one that lives 500 ms starts
    // about half faded.
    giveAffector(system, system->createFadeOutParticleAffector(irr::video::SColor(0, 0, 0, 0), fadeOutMs));
}

void giveAffector(irr::scene::IParticleSystemSceneNode* system, irr::scene::IParticleAffector* affector) {
    system->addAffector(affector);
    affector->drop();
}

void setFlameTexture(irr::scene::ISceneNode* node, irr::video::IVideoDriver* driver, const char* file) {
    if (!node || !driver) return;
    node->setMaterialTexture(0, driver->getTexture(file));
}

} // namespace vc
