#include "bosses/Sinking.h"

#include "bosses/BossFramework.h"
#include "shell/Particles.h"
#include "shell/SoundEffects.h"
#include "stage/Combat.h"

namespace vc {

namespace {

using irr::core::vector3df;

// Where the extra fires go off around a wreck blast, taken in turn: a fixed table, so the sinking
// draws nothing from the game's random generator and a replay stays exact.
const vector3df fireOffsets[] = {{1.6f, 0.6f, 0.8f},  {-1.9f, -0.4f, -0.6f}, {0.5f, 1.0f, -1.4f},
                                 {-0.8f, 0.3f, 1.5f}, {2.2f, -0.6f, -0.2f},  {-1.2f, 0.9f, 0.4f},
                                 {0.2f, -0.8f, 1.8f}, {-2.4f, 0.2f, -1.2f}};
constexpr int fireOffsetCount = static_cast<int>(sizeof fireOffsets / sizeof fireOffsets[0]);

constexpr float fireLife = 16;   // ticks of 16 ms
constexpr float debrisLife = 5;
constexpr float flashLife = 6;
constexpr float lastFireLife = 24;
constexpr double lastBlastShake = 60;

// Chunks flung out fast in every direction, then falling away; they burn for a second or so.
const vector3df debrisFall(0, -0.004f, 0);
constexpr irr::u32 debrisFallMs = 1400;

// The first fire not burning, or -1 when all are.
int freeFire(const World& world) {
    for (int i = 0; i < wreckFirePoolSize; ++i)
        if (world.wreckFireLife[i] <= 0) return i;
    return -1;
}

// Lights a free fire (none free: nothing happens); returns its node, or null.
irr::scene::IParticleSystemSceneNode* light(World& world, const vector3df& at, irr::video::ITexture* texture,
                                            const EmitterSettings& settings, float life) {
    const int fire = freeFire(world);
    if (fire < 0) return nullptr;
    world.wreckFireLife[fire] = life;
    igniteFlame(world.wreckFireNodes[fire], at, texture, settings, true);
    ++world.wreckFireCount;
    return world.wreckFireNodes[fire];
}

void flingDebris(World& world, const vector3df& at, float size, irr::u32 perSecond) {
    irr::scene::IParticleSystemSceneNode* node =
        light(world, at, world.debrisTexture,
              EmitterSettings{vector3df(0, 0.12f, 0), perSecond, perSecond + 100, 900, 1400, 180, size}, debrisLife);
    if (!node) return;
    giveAffector(node, node->createGravityAffector(debrisFall, debrisFallMs));
}

// Beside each wreck blast of play: a second fire a little way off in the hull, and debris.
void besideWreckBlast(World& world, const BossParameters& boss, const vector3df& at) {
    const vector3df offset = fireOffsets[world.wreckFireCount % fireOffsetCount];
    light(world, at + offset, world.fireTexture,
          EmitterSettings{vector3df(0, 0.008f, 0), 400, 450, 400, 600, 180, boss.blastSize * 0.6f}, fireLife);
    flingDebris(world, at, 0.35f, 700);
}

// The wreck's last blast: a white flash, a fireball bigger than any other of its stage, a ring of
// fires through the hull and a storm of debris, with a hard shake and a double boom.
void lastBlast(World& world, const BossParameters& boss, const vector3df& centre) {
    world.wreckFinalBlast = true;
    const float size = boss.lastBlastSize;
    // Few, large particles: the frame's cost is in the pixels they cover.
    light(world, centre, world.fireTexture, EmitterSettings{vector3df(0, 0.004f, 0), 150, 180, 150, 250, 180, size * 1.4f},
          flashLife);
    light(world, centre, world.fireTexture, EmitterSettings{vector3df(0, 0.010f, 0), 700, 800, 600, 900, 180, size},
          lastFireLife);
    for (int i = 0; i < 3; ++i)
        light(world, centre + fireOffsets[i] * 1.5f, world.fireTexture,
              EmitterSettings{vector3df(0, 0.010f, 0), 350, 400, 450, 700, 180, size * 0.45f}, fireLife);
    flingDebris(world, centre, 0.5f, 1800);
    world.shake = lastBlastShake;
    world.shakeSmall = false;
    for (int i = 0; i < lastBlastBooms; ++i) playEffect(world, blastSoundFile);
}

} // namespace

void sinkingStep(World& world, const BossParameters& boss, const irr::core::vector3df* wreckBlastAt) {
    const float ticks = static_cast<float>(world.frameTime) / 16;
    for (int i = 0; i < wreckFirePoolSize; ++i) {
        if (world.wreckFireLife[i] <= 0) continue;
        world.wreckFireLife[i] -= ticks;
        if (world.wreckFireLife[i] > 0) continue;
        world.wreckFireLife[i] = 0;
        removeEmitter(world.wreckFireNodes[i]);
    }
    if (world.wreckFinalBlast) return;
    if (wreckBlastAt) besideWreckBlast(world, boss, *wreckBlastAt);
    const vector3df centre = (world.*boss.nodes[0])->getPosition();
    if (centre.Y < lastBlastBelowY) lastBlast(world, boss, centre);
}

} // namespace vc
