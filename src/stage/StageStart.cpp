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

} // namespace

void resetForNewGame(World& world) {
    static_cast<GamePlay&>(world) = newGamePlay(world.randomGenerator);
}

void startPlay(World& world) {
    setAlpha(world.weaponImage, 255);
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
    // A full fade takes 127 * 16 = 2032 ms; a 16 ms frame moves the level by 1.
    const double step = world.frameTime * fadeRate;
    // While a stage change waits for the banner to fade out, neither branch runs and the level
    // holds.
    if (!world.stageAdvance) {
        world.fade = max(2, 0.0, world.fade - step);
    } else if (world.bannerFade == 0) {
        world.fade = min(2, fadeFull, world.fade + step);
    }
}

void levelStep(World& world) {
    // A mark spawns when it lies at or below the old clock and above the new one. A 16 ms frame
    // takes the clock from 5.0 to about 4.9: a mark of 5.0 spawns now, one equal to the new value
    // waits for the next frame, and none spawns twice.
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
