// Bursts in the explosion pool: the small flash of a hit and the blast of an exploding ship.
#include "shell/Particles.h"
#include "shell/SoundEffects.h"
#include "stage/Combat.h"
#include "stage/PoolResets.h"

namespace vc {

namespace {

using irr::core::vector3df;

// Lives are counted in ticks of 16 ms, the unit explosionStep subtracts in: a hit burns for about
// 160 ms and a blast for about 320 ms.
constexpr float hitLife = 10;  // ticks
constexpr float blastLife = 20;
constexpr double blastShake = 20;

} // namespace

// A life above 0 is what makes explosionStep count the slot down and take its emitter away at the
// end.
void igniteExplosion(World& world, Explosion& explosion, const vector3df& position, irr::video::ITexture* texture,
                     const EmitterSettings& settings, float life, bool overHull) {
    explosion.life = life;
    igniteFlame(nodeOf(world, explosion), position, texture, settings, overHull);
}

void igniteFlame(irr::scene::IParticleSystemSceneNode* node, const vector3df& position, irr::video::ITexture* texture,
                 const EmitterSettings& settings, bool overHull) {
    node->setMaterialTexture(0, texture);
    // With the depth test off, the flame is drawn even where a hull stands in front of it.
    node->setMaterialFlag(irr::video::EMF_ZBUFFER, !overHull);
    node->setPosition(position);
    setBurstEmitter(node, settings);
    // Each burst brings its own fade-out; the one of the slot's last burst goes, or they would pile up.
    node->removeAllAffectors();
    addFadeOut(node);
    node->setVisible(true);
}

void hitBurst(World& world, const vector3df& position, irr::video::ITexture* texture) {
    Explosion* explosion = firstFreeExplosion(world);
    if (!explosion) return;
    playEffect(world, flareSoundFile);
    igniteExplosion(world, *explosion, position, texture, EmitterSettings{vector3df(0, 0.0005f, 0), 40, 45, 300, 400, 180, 0.4f},
           hitLife);
}

// With no free slot the blast is dropped whole, without sound or shake.
void fireBlast(World& world, const vector3df& position, const EmitterSettings& settings, bool overHull) {
    Explosion* explosion = firstFreeExplosion(world);
    if (!explosion) return;
    playEffect(world, blastSoundFile);
    // A shake already running keeps its strength and its kind; only a still camera is set shaking.
    if (world.shake == 0) {
        world.shake = blastShake;
        world.shakeSmall = true;
    }
    igniteExplosion(world, *explosion, position, world.fireTexture, settings, blastLife, overHull);
}

void shipBlast(World& world, const vector3df& position) {
    fireBlast(world, position, EmitterSettings{vector3df(0, 0.003f, 0), 400, 450, 200, 300, 180, 0.8f});
}

void explosionStep(World& world) {
    const float ticks = static_cast<float>(world.frameTime) / 16;
    for (Explosion& explosion : world.explosions) {
        if (explosion.life <= 0) continue;
        explosion.life -= ticks;
        // This holds only in the frame where the life runs out, as the test above skips the slot
        // afterwards. At 32 ms a frame, a blast's 20 loses 2 each time and ends in the tenth
        // frame.
        if (explosion.life <= 0) {
            explosion.life = 0;
            removeEmitter(nodeOf(world, explosion));
        }
    }
}

} // namespace vc
