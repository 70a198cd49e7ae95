#include "bosses/StageProgress.h"

#include "bosses/BossFight.h"
#include "bosses/BossReset.h"
#include "math/MathLib.h"
#include "shell/GuiImages.h"
#include "stage/GameRules.h"
#include "stage/LevelFile.h"
#include "stage/MusicRamp.h"
#include "stage/PoolResets.h"
#include "stage/StageScene.h"
#include "stage/StageStart.h"

namespace vc {

namespace {

using irr::core::vector3df;

constexpr double bossBarFull = 255;
// A loss of 10 health takes 800 ms to drain from the shown bar.
constexpr double healthBarCatchUp = 0.0125;  // per ms
constexpr double powerTimeRate = 1.0 / 64.0; // per ms

// Finishing the game reaches the end of the death sequence at once, without its explosion.
const vector3df finishedSpin(1, 0, 0);

bool isBossStage(std::uint8_t stage) { return stage == 1 || stage == 3 || stage == 5; }

// While the ship is going down its death sequence fades the music out; nothing may raise it again.
bool musicMayRise(const World& world) { return world.musicOn && world.health > 0; }

// The track loops, starts at once and is asked for as a handle, which the volume ramps need. It
// begins silent so that raiseTrack can fade it in.
Sound* startTrack(World& world, const char* file) {
    Sound* track = world.soundEngine->play2D(file, true, false, true);
    setVolumeOf(track, 0);
    return track;
}

void finishGame(World& world) {
    world.statBeatenGame += 1;
    world.ending.won = true;
    world.health = 0;
    world.deathTimer = deathOverMark;
    world.deathSpin = finishedSpin;
}

void enterNextStage(World& world) {
    if (world.stage < stageCount) showStageScene(world, world.stage + 1);
    world.stageAdvance = false;
    world.stageClear = false;
    resetBosses(world);
    world.powerTime = 0;
    world.bannerShown = false;
    // The stage-end image is normally gone by now; after one long frame it may still be up, and a
    // new stage must begin without it, its own banner to come.
    world.bannerFade = 0;
    setAlpha(world.stageEndImage, 0);
    world.playerShip->setPosition(shipStartPosition);
    world.progress = stageClockStart;
    resetPoolsForNextStage(world);
    world.stage += 1;
    loadLevel(world, world.stage);
}

// The swap takes many frames: the stage track is lowered to 0 first, and only then does the boss
// track start and the flag flip, so later calls raise it.
void bossMusicIn(World& world) {
    if (!world.bossMusicOn) {
        if (lowerTrack(world.stageMusic, world.frameTime) == 0) {
            stopSound(world.stageMusic);
            world.bossMusic = startTrack(world, bossTrackFile);
            world.bossMusicOn = true;
        }
    } else if (musicMayRise(world)) {
        raiseTrack(world.bossMusic, world.frameTime);
    }
}

void stageMusicBack(World& world) {
    if (world.bossMusicOn) {
        if (lowerTrack(world.bossMusic, world.frameTime) == 0) {
            world.bossMusicOn = false;
            stopSound(world.bossMusic);
            world.stageMusic = startTrack(world, stageTrackFile);
        }
    } else if (musicMayRise(world)) {
        raiseTrack(world.stageMusic, world.frameTime);
    }
}

} // namespace

void advanceStage(World& world) {
    if (world.fade != fadeFull || !world.stageAdvance) return;
    if (world.stage >= stageCount) {
        finishGame(world);
    } else {
        enterNextStage(world);
    }
}

void updateBanner(World& world) {
    const double step = world.frameTime * fadeRate;
    if (!world.bannerShown && world.bannerFade < fadeFull && world.progress < 0) {
        if (musicMayRise(world)) raiseTrack(world.stageMusic, world.frameTime);
        world.bannerFade = min(2, fadeFull, world.bannerFade + step);
    } else if (world.bannerShown && world.bannerFade > 0) {
        world.bannerFade = max(2, 0.0, world.bannerFade - step);
    }
    // Whatever brought it to full strength, a banner there fades out next: also one the way out
    // found already full (one long frame), which would otherwise never move again and hold the
    // screen fade, and with it the stage's end, for good.
    if (world.bannerFade == fadeFull) world.bannerShown = true;

    if (world.stageAdvance) {
        setAlpha(world.stageEndImage, fadeAlpha(world.bannerFade));
    } else if (world.stage >= 1 && world.stage <= stageCount) {
        setAlpha(world.stageImage[world.stage - 1], fadeAlpha(world.bannerFade));
    }
}

void checkStageEnd(World& world) {
    if (world.progress < exitMark && !world.stageAdvance && world.stageClear) {
        world.stageAdvance = true;
        world.bannerShown = false;
        // From now on the banner step shows the stage-end image; a stage banner still up (a stage
        // passed in a few long frames) goes at once rather than staying beside it.
        if (world.stage >= 1 && world.stage <= stageCount) setAlpha(world.stageImage[world.stage - 1], 0);
    }
}

void stageEndStep(World& world) {
    if (world.progress >= bossMark) return;
    if (isBossStage(world.stage) && world.musicOn && !world.stageClear) bossMusicIn(world);
    // A bossless stage is clear from -530 on but is left only below -545, 15 clock units later.
    if (!isBossStage(world.stage)) {
        world.stageClear = true;
        return;
    }
    bossStep(world);
}

void playTail(World& world) {
    // This takes over once stageClear stops bossMusicIn; with both running, one would lower the
    // track that the other raises.
    if ((world.progress > bossMark || world.stageClear) && world.musicOn) stageMusicBack(world);

    world.powerTime = max(2, 0.0, world.powerTime - world.frameTime * powerTimeRate);
    if (world.powerTime == 0) world.playerBurst->setMaterialTexture(0, world.firePurpleTexture);

    if (world.bossPhase != 0) world.bossBarFade = min(2, bossBarFull, world.bossBarFade + world.frameTime * fadeRate);

    // Lost health drains gradually and stops at the real value, while gained health shows at once.
    if (world.healthShown > world.health) {
        world.healthShown = max(2, world.health, world.healthShown - world.frameTime * healthBarCatchUp);
    } else {
        world.healthShown = world.health;
    }
}

} // namespace vc
