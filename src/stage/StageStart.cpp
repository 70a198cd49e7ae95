#include "stage/StageStart.h"

#include "bosses/BossReset.h"
#include "math/MathLib.h"
#include "shell/GuiImages.h"
#include "stage/EnemyShips.h"
#include "stage/PoolResets.h"
#include "stage/StageScene.h"

namespace vc {

namespace {

constexpr float fighterEntryZ = -40.0f;

const irr::video::SColor opaqueWhite(255, 255, 255, 255);

} // namespace

void resetForNewGame(World& world) {
    static const World fresh;
    World& w = world;
    w.gameFrame = fresh.gameFrame;
    w.health = fresh.health;
    w.healthShown = fresh.healthShown;
    w.score = fresh.score;
    w.playerReload = fresh.playerReload;
    w.powerCharge = fresh.powerCharge;
    w.powerTime = fresh.powerTime;
    w.deathTimer = fresh.deathTimer;
    w.deathSpin = fresh.deathSpin;
    w.playerPos = fresh.playerPos;
    w.orbitAngle = fresh.orbitAngle;
    w.shake = fresh.shake;
    w.shakeTilt = fresh.shakeTilt;
    w.shakeSwing = fresh.shakeSwing;
    w.shakeSmall = fresh.shakeSmall;
    w.stage = fresh.stage;
    w.progress = fresh.progress;
    w.stageClear = fresh.stageClear;
    w.stageAdvance = fresh.stageAdvance;
    w.bannerFade = fresh.bannerFade;
    w.bannerShown = fresh.bannerShown;
    w.paused = fresh.paused;
    w.pauseBlink = fresh.pauseBlink;
    w.pauseBlinkDown = fresh.pauseBlinkDown;
    w.trafficTimer = fresh.trafficTimer;
    w.shipPos = fresh.shipPos;
    w.shipRot = fresh.shipRot;
    w.moveStep = fresh.moveStep;
    w.volleyN = fresh.volleyN;
    w.bossPhase = fresh.bossPhase;
    w.bossHealth = fresh.bossHealth;
    w.bossTimer = fresh.bossTimer;
    w.bossShotTimer = fresh.bossShotTimer;
    w.bossSwayVel = fresh.bossSwayVel;
    w.bossCount = fresh.bossCount;
    w.bossBarFade = fresh.bossBarFade;
    w.bossGlowSlot = fresh.bossGlowSlot;
    for (Bullet& b : w.bullets) {
        b.x = b.y = b.z = 0;
        b.free = fresh.bullets[0].free;
        b.kind = fresh.bullets[0].kind;
    }
    for (Pickup& p : w.pickups) {
        p.x = p.y = p.z = 0;
        p.free = fresh.pickups[0].free;
        p.kind = fresh.pickups[0].kind;
    }
    for (Explosion& e : w.explosions) e.life = fresh.explosions[0].life;
    for (AIShip& s : w.ships) {
        irr::scene::IAnimatedMeshSceneNode* node = s.node;
        irr::scene::IParticleSystemSceneNode* exhaust = s.exhaust;
        s = fresh.ships[0];
        s.node = node;
        s.exhaust = exhaust;
    }
}

void startPlay(World& world) {
    world.weaponImage->setColor(opaqueWhite);
    // The menu has faded out: its logo waits for the next menu, out of memory.
    releaseScreenPicture(world, ScreenPicture::Logo);
    showStageScene(world, 1);
    world.playerShip->setVisible(true);
    world.playerExhaust->setVisible(true);
    world.playerBurst->setVisible(true);
    resetBosses(world);
    world.powerTime = 0;
    world.stageClear = false;
    world.powerCharge = 0;
    resetPoolsForPlay(world);
    world.ending.killsAtGameStart = world.statShipsDestroyed;
}

void screenFade(World& world) {
    const double step = world.frameTime * fadeRate;
    if (!world.stageAdvance) {
        world.fade = max(2, 0.0, world.fade - step);
    } else if (world.bannerFade == 0) {
        world.fade = min(2, fadeFull, world.fade + step);
    }
}

void levelStep(World& world) {
    const double old = world.progress;
    world.progress -= world.frameTime * stageClockRate;
    for (int i = 0; i < world.levelCount && i < levelTableSize; ++i) {
        const LevelEntry& entry = world.levelTable[i];
        // A mark passed while every ship slot is busy is lost for good.
        if (entry.mark <= old && entry.mark > world.progress) {
            spawnFighter(world, entry.x, fieldY, fighterEntryZ, entry.kind);
        }
    }
}

} // namespace vc
