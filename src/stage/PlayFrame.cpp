#include "stage/PlayFrame.h"

#include "bosses/StageProgress.h"
#include "stage/Combat.h"
#include "stage/EnemyShips.h"
#include "stage/PlayerShip.h"
#include "stage/StageStart.h"

namespace vc {

// The steps run in this fixed order and each sees what the steps before it changed; a game over
// in the player step resets the world before the later steps run.
void playStep(World& world) {
    pauseBlinkStep(world);
    pauseKeyStep(world);
    if (world.paused) return;
    scoreClockStep(world);
    // Only a new game starts on stage 1 under a black screen: a frame without time right after a
    // stage advance also finds the screen black, and must not clear the charge carried over.
    if (world.fade == fadeFull && !world.stageAdvance && world.stage == 1) startPlay(world);
    advanceStage(world);
    screenFade(world);
    updateBanner(world);
    cameraTargetStep(world);
    escapeStep(world);
    checkStageEnd(world);
    cameraShakeStep(world);
    playerStep(world);
    followShipStep(world);
    bulletStep(world);
    levelStep(world);
    trafficStep(world);
    shipStep(world);
    explosionStep(world);
    pickupStep(world);
    stageEndStep(world);
    playTail(world);
}

} // namespace vc
