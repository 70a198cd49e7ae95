/*
 * Runs the player's part of a Play frame: pause, score clock, camera, flight, death and the end of
 * a game. The steps pass their results on through the World: cameraTargetStep reads the ship node
 * into shipPos and shipRot, and flyStep builds the new position from them, so the camera step has
 * to come first. playerStep chooses between flight and the death sequence by health alone, which
 * is why escapeStep only needs to set it to 0. The death sequence runs on deathTimer over many
 * frames and finishes in endGame, which puts the play values back for the next game.
 */
#include "stage/PlayerShip.h"

#include "bosses/BossReset.h"
#include "math/MathLib.h"
#include "persist/GameOverScreen.h"
#include "screens/VictorySequence.h"
#include "shell/MyEventReceiver.h"
#include "shell/SoundEffects.h"
#include "shell/SoundEngine.h"
#include "shell/GuiImages.h"
#include "stage/Combat.h"
#include "stage/GameRules.h"
#include "stage/MusicRamp.h"
#include "stage/PoolResets.h"
#include "stage/StageScene.h"
#include "stage/StageStart.h"

#include <cmath>

namespace vc {

namespace {

using irr::core::vector3df;

// One way across the scale takes 127 / 0.125 = 1016 ms, so a full blink lasts about two seconds.
constexpr double pauseBlinkRate = 0.125;   // per ms, on the 0..127 scale
constexpr double pauseBlinkStart = 50;
constexpr double scoreRate = 0.0625;       // points per ms
constexpr double powerScoreRate = 0.125;

constexpr float sidewaysSpeed = 0.00375f;  // units per ms
constexpr float aheadSpeed = 0.001875f;
constexpr float bankRate = 0.5625f;        // degrees per ms
constexpr float bankLimit = 45.0f;
constexpr float fieldMaxX = 2.4f;
constexpr float fieldNearZ = -1.2f;
constexpr float fieldFarZ = -9.0f;
constexpr float flyOffSpeed = 0.0125f;     // toward -z while the stage is left
// Passed only while the stage is left, since the ship is otherwise held at fieldFarZ.
constexpr float exhaustVisibleZ = -30.0f;
const vector3df exhaustOffset(0, 0, 0.12f);
constexpr float orbitRate = 0.0125f;       // radians per ms
constexpr float orbitRadius = 0.5f;

constexpr double smallShakeAmplitude = 0.02;
constexpr double smallShakeRate = 0.000625;
constexpr double shakeEndBand = 0.01;

// 40 ticks are 640 ms, in which the wreck sinks about 4 units and drifts as far ahead.
constexpr double deathSinkTicks = 40;
constexpr float deathSinkSpeed = 0.00625f;
constexpr double deathSpinRange = 10;
constexpr double deathMusicFadeRate = 0.000625;

// playerReload and deathTimer count in these units of 16 ms, so their pace does not depend on the
// frame rate.
double ticks(const World& world) { return world.frameTime / 16.0; }

void hideStageImages(World& world) {
    setAlpha(world.weaponImage, 0);
    for (irr::gui::IGUIImage* image : world.stageImage) setAlpha(image, 0);
    setAlpha(world.stageEndImage, 0);
}

// Returns the bank a step closer to level, never past it.
float levelBank(float bank, float step) {
    // A 16 ms frame has a step of 9 degrees: a bank of 5 goes to 0, not to -4, or the ship would
    // rock about level without coming to rest.
    if (bank > 0) return bank - step > 0 ? bank - step : 0;
    if (bank < 0) return bank + step < 0 ? bank + step : 0;
    return 0;
}

// While the stage is left, steering is off: the ship levels out and is carried toward -z. Opposite
// keys held together cancel out.
void flyStep(World& world) {
    const MyEventReceiver& keys = *world.receiver;
    const float t = static_cast<float>(world.frameTime);
    const bool steerable = !world.stageAdvance;
    const bool left = keys.isKeyDown(KeyLeft);
    const bool right = keys.isKeyDown(KeyRight);
    const bool up = keys.isKeyDown(KeyUp);
    const bool down = keys.isKeyDown(KeyDown);

    vector3df& rot = world.shipRot;
    vector3df& move = world.moveStep;
    // The view is toward -z, so the player's left is +x.
    if (left && !right && steerable) {
        move.X = t * sidewaysSpeed;
        if (rot.Z > -bankLimit) rot.Z -= t * bankRate;
    } else if (right && !left && steerable) {
        move.X = -t * sidewaysSpeed;
        if (rot.Z < bankLimit) rot.Z += t * bankRate;
    } else {
        move.X = 0;
        rot.Z = levelBank(rot.Z, t * bankRate);
    }
    world.playerShip->setRotation(rot);

    if (up && !down && steerable) {
        move.Z = -t * aheadSpeed;
    } else if (down && !up && steerable) {
        move.Z = t * aheadSpeed;
    } else {
        move.Z = 0;
    }
    move.Y = 0;

    vector3df& pos = world.playerPos;
    // Starts from the position read at the camera step, not from the last playerPos, so a node
    // moved elsewhere, as endGame does, is followed.
    pos = world.shipPos + move;
    if (pos.X > fieldMaxX) pos.X = fieldMaxX;
    if (pos.X < -fieldMaxX) pos.X = -fieldMaxX;
    if (pos.Z > fieldNearZ) {
        pos.Z = fieldNearZ;
    } else if (pos.Z < fieldFarZ && steerable) {
        pos.Z = fieldFarZ;
    }
    if (world.stageAdvance) pos.Z -= t * flyOffSpeed;

    world.playerExhaust->setVisible(pos.Z >= exhaustVisibleZ);
    world.playerShip->setPosition(pos);

    // The volley sees the reload as it stood before this frame's time is taken off.
    fireVolley(world);
    world.playerReload = max(2, 0.0, world.playerReload - ticks(world));
}

// From 0.6 the fade takes 960 ms, just the 60 ticks between the explosion and the end of the game.
void fadeOutMusic(World& world) {
    if (!world.musicOn) return;
    Sound* track = world.bossMusicOn ? world.bossMusic : world.stageMusic;
    if (volumeOf(track) > 0) lowerTrack(track, world.frameTime, deathMusicFadeRate);
}

// A zero deathSpin means the sequence has not begun; endGame sets it back to zero for the next
// death. The timer then selects the phase: above 0 the wreck sinks, between 0 and
// deathExplodedMark the blast is due, and from that mark down to deathOverMark the game waits.
void deathStep(World& world) {
    if (world.deathSpin == vector3df(0, 0, 0)) {
        // One draw per statement: the three rolls must come in x, y, z order.
        const float spinX = static_cast<float>(random(deathSpinRange));
        const float spinY = static_cast<float>(random(deathSpinRange));
        const float spinZ = static_cast<float>(random(deathSpinRange));
        world.deathSpin = vector3df(spinX, spinY, spinZ);
        world.deathTimer = deathSinkTicks;
    }
    irr::scene::IAnimatedMeshSceneNode* ship = world.playerShip;
    const float t = static_cast<float>(world.frameTime);
    if (world.deathTimer > 0) {
        world.deathTimer -= ticks(world);
        ship->setPosition(ship->getPosition() + vector3df(0, -t * deathSinkSpeed, -t * deathSinkSpeed));
        // The spin is per frame on purpose: a slow machine tumbles the wreck more gently.
        ship->setRotation(ship->getRotation() + world.deathSpin);
    } else if (world.deathTimer > deathExplodedMark) {
        // Put on the mark at once, so that the next frame takes the waiting branch and the ship
        // explodes only once.
        world.deathTimer = deathExplodedMark;
        shipBlast(world, ship->getPosition());
        ship->setVisible(false);
        world.playerExhaust->setVisible(false);
        world.playerBurst->setVisible(false);
    } else {
        world.deathTimer -= ticks(world);
        fadeOutMusic(world);
        if (world.deathTimer <= deathOverMark) endGame(world);
    }
}

} // namespace

void pauseBlinkStep(World& world) {
    if (!world.paused) return;
    const double step = world.frameTime * pauseBlinkRate;
    if (!world.pauseBlinkDown) {
        world.pauseBlink = min(2, fadeFull, world.pauseBlink + step);
        // The exact comparison works because min returns the limit itself once the sum passes it.
        if (world.pauseBlink == fadeFull) world.pauseBlinkDown = true;
    } else {
        world.pauseBlink = max(2, 0.0, world.pauseBlink - step);
        if (world.pauseBlink == 0) world.pauseBlinkDown = false;
    }
    setAlpha(world.pausedImage, static_cast<int>(2 * world.pauseBlink));
}

// While paused, playStep returns right after this step, so the rest of the game stands still. The
// blink step has already run in this frame, so the paused image appears from the next one.
void pauseKeyStep(World& world) {
    if (!world.receiver->isKeyPressed(KeyC)) return;
    if (!world.paused) {
        world.paused = true;
        setAlpha(world.pausedImage, 0);
        hideStageImages(world);
        world.pauseBlink = pauseBlinkStart;
        world.pauseBlinkDown = false;
    } else {
        // The stage images get their strength back from the banner step of the next frame.
        world.paused = false;
        setAlpha(world.pausedImage, 0);
        setAlpha(world.weaponImage, 255);
    }
}

void scoreClockStep(World& world) {
    // No points for time spent in the death sequence. Alive, a second is worth 62.5 points, or 125
    // in power time.
    if (world.health <= 0) return;
    world.score += world.frameTime * (world.powerTime > 0 ? powerScoreRate : scoreRate);
}

void cameraTargetStep(World& world) {
    world.shipPos = world.playerShip->getPosition();
    world.shipRot = world.playerShip->getRotation();
    // While the stage is left the camera keeps looking where it looked, and the ship flies off.
    if (!world.stageAdvance) {
        // Flying ahead raises the view a little: z -1.2 gives a target height of 0.04 and z -9 one
        // of 0.3. Sideways the target follows by a twentieth, at most 0.12.
        world.camera->setTarget(vector3df(world.shipPos.X / 20, world.shipPos.Z / -30, -1));
    }
}

void escapeStep(World& world) {
    if (world.receiver->isKeyPressed(KeyEscape)) world.health = 0;
}

// shakeTilt swings between two turning points and shakeSwing holds the direction. A large shake
// turns at a thousandth of its strength, so its swings shrink as it weakens, yet upright to turn
// stays 16 ms at any strength. A small shake turns at a fixed 0.02.
void cameraShakeStep(World& world) {
    if (world.shake == 0) return;
    const double s = static_cast<float>(world.shake);
    const double t = world.frameTime;
    world.camera->setUpVector(vector3df(static_cast<float>(world.shakeTilt), 1, 0));

    if (!world.shakeSwing && world.shakeTilt < s / 100) {
        if (world.shakeSmall) {
            world.shakeTilt = min(2, smallShakeAmplitude, world.shakeTilt + t * smallShakeRate);
            if (world.shakeTilt >= smallShakeAmplitude) world.shakeSwing = true;
        } else {
            world.shakeTilt = min(2, s / 1000, world.shakeTilt + t * s / 16000);
            if (world.shakeTilt >= s / 1000) world.shakeSwing = true;
        }
    }
    // Not an else: the frame that reaches the upper turn also takes the first step back. A small
    // shake at 16 ms a frame goes from 0.01 to 0.02 and ends that frame at 0.01.
    if (world.shakeSwing && world.shakeTilt > -s / 100) {
        if (world.shakeSmall) {
            world.shakeTilt = max(2, -smallShakeAmplitude, world.shakeTilt - t * smallShakeRate);
            if (world.shakeTilt <= -smallShakeAmplitude) world.shakeSwing = false;
        } else {
            world.shakeTilt = max(2, -s / 1000, world.shakeTilt - t * s / 16000);
            if (world.shakeTilt <= -s / 1000) world.shakeSwing = false;
        }
    }
    // A blast's 20 comes down to 10 in 160 ms. The strength then holds while the swing goes on,
    // until the tilt is found near upright, so the view does not snap back from a full tilt.
    if (world.shake > 10) {
        world.shake = max(2, 0.0, world.shake - t / 16);
    } else if (world.shakeTilt > -shakeEndBand && world.shakeTilt < shakeEndBand) {
        // The up vector keeps its last small tilt until the next shake.
        world.shakeSwing = !world.shakeSwing;
        // Exactly 0, as that is the value fireBlast tests before it starts a new shake.
        world.shake = 0;
    }
}

void playerStep(World& world) {
    if (world.health > 0) {
        flyStep(world);
    } else {
        deathStep(world);
    }
}

// Has to follow playerStep, or the exhaust and the burst would trail the ship by a frame. The
// burst circles the ship about twice a second.
void followShipStep(World& world) {
    const vector3df ship = world.playerShip->getPosition();
    world.playerExhaust->setPosition(ship + exhaustOffset);
    world.orbitAngle += world.frameTime * orbitRate;
    world.playerBurst->setPosition(vector3df(ship.X + std::cos(world.orbitAngle) * orbitRadius, ship.Y,
                                             ship.Z + std::sin(world.orbitAngle) * orbitRadius));
    // playerPos is not moved by the death sequence, so the listener stays where the ship last flew
    // while the wreck sinks.
    world.soundEngine->setListenerPosition(world.playerPos, vector3df(0, 0, -1), vector3df(0, 0, 0),
                                           vector3df(0, 1, 0));
}

void endGame(World& world) {
    // Taken before the stage goes back to 1 below.
    world.lastGameStage = world.stage;
    if (world.musicOn) {
        // bossMusicOn still tells which track is playing, so it is cleared only at the end.
        stopSound(world.bossMusicOn ? world.bossMusic : world.stageMusic);
        world.menuMusic = world.soundEngine->play2D(menuTrackFile, true, false, true);
        setVolumeOf(world.menuMusic, 0);
    }
    playEffect(world, finishSoundFile);
    resetPoolsForGameOver(world);

    world.playerShip->setVisible(false);
    world.playerExhaust->setVisible(false);
    world.playerBurst->setVisible(false);
    showStageScene(world, 0);
    hideStageImages(world);
    // A won game has its ending first; the name entry follows it.
    if (world.ending.won) {
        beginVictory(world);
    } else {
        enterNameEntry(world);
    }

    world.stage = 1;
    world.stageAdvance = false;
    world.stageClear = false;
    world.playerReload = 0;
    // With health full again, playerStep returns to flying instead of the death sequence.
    world.health = fullHealth;
    world.healthShown = fullHealth;
    world.progress = stageClockStart;

    world.playerShip->setPosition(shipStartPosition);
    world.playerShip->setRotation(vector3df(0, 0, 0));
    world.deathSpin = vector3df(0, 0, 0);
    world.shake = 0;

    resetBossesForGameOver(world);
    world.bossMusicOn = false;
}

} // namespace vc
