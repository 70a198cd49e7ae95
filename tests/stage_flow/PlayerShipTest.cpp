/*
 * Runs a headless game frame by frame and checks the player's ship: its death, pausing, steering,
 * the flight out of a stage, and the camera, flames and sound listener that go with it. The
 * fixture puts the game into play; a test then writes starting values straight into the world,
 * presses keys, runs frames of a chosen length and reads back nodes, images and recorded sounds.
 * Expected values come from frames times milliseconds times a rate, so changing a frame length or
 * a speed changes the numbers here. A 16 ms frame is one tick of the death timer.
 */
#include "StageFlowFixture.h"

#include "math/MathLib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using irr::core::vector3df;
using stageflow::alphaOf;

class PlayerShip : public ::testing::Test {
protected:
    PlayerShip() {
        stageflow::useOwnLevels(game);
        stageflow::enterPlay(game);
        // The first frame under the black screen does the new-game set-up, which clears values
        // such as the power charge. Running it here keeps it from wiping what a test sets
        // afterwards.
        game.frame(16);
    }

    vctest::HeadlessGame game;
    // Bound from game, so it must stay declared after it: members are initialised in declaration
    // order.
    vc::World& w = game.world();
};

TEST_F(PlayerShip, EscapeSinksTheShipThenExplodesItThenEndsTheGame) {
    auto& sound = game.sound();
    w.stageMusic = w.soundEngine->play2D("resources/Redistributable_Framework.mp3", true, false, true);
    w.stageMusic->setVolume(0.6f);
    // From here on the values are deliberately unlike those of a new game, with one ship, bullet
    // and explosion slot in use, so that the reset checks at the end cannot pass by accident.
    w.stage = 3;
    w.score = 4321;
    w.powerCharge = 40;
    w.bossPhase = 2;
    w.bossMusicOn = false;
    w.battleship->setPosition(vector3df(5, -20, -10));
    w.ships[0].free = 0;
    w.bullets[0].free = 0;
    w.explosions[0].life = 3;
    sound.forget();

    game.tap(vc::KeyEscape);
    game.frame(16);
    EXPECT_EQ(w.health, 0);
    EXPECT_NE(w.deathSpin, vector3df(0, 0, 0));
    // The timer starts at 40 and this 16 ms frame has already taken one tick. The ship sinks 0.1 a
    // tick, hence the height checked next.
    EXPECT_DOUBLE_EQ(w.deathTimer, 39);
    EXPECT_FLOAT_EQ(w.playerShip->getPosition().Y, -2 - 0.1f);

    // 40 ticks of sinking: 640 ms.
    game.frames(39, 16);
    EXPECT_TRUE(w.playerShip->isVisible());
    // 1 + 39 frames make 40 ticks, and 40 * 0.1 = 4 on both Y and Z. The timer is now used up, but
    // the ship stays visible until the next frame.
    EXPECT_NEAR(w.playerShip->getPosition().Y, -2 - 4.0, 1e-4);
    EXPECT_NEAR(w.playerShip->getPosition().Z, -2 - 4.0, 1e-4);
    const vector3df wreck = w.playerShip->getPosition();
    game.frame(16);
    EXPECT_EQ(w.deathTimer, -20);
    EXPECT_FALSE(w.playerShip->isVisible());
    EXPECT_FALSE(w.playerExhaust->isVisible());
    EXPECT_FALSE(w.playerBurst->isVisible());
    // The wreck bursts where it sank to, with the blast sound and a small shake.
    const auto effects = sound.effects();
    EXPECT_EQ(std::count(effects.begin(), effects.end(), "resources/explo.wav"), 1);
    // Slot 0 was given a life of 3 above, which has to run out during the sinking for the blast to
    // take this slot. A life above 18 can therefore only be the new explosion.
    EXPECT_GT(w.explosions[0].life, 18);
    EXPECT_TRUE(vc::nodeOf(w, w.explosions[0])->getEmitter() != nullptr);
    EXPECT_EQ(vc::nodeOf(w, w.explosions[0])->getPosition(), wreck);
    EXPECT_EQ(w.shake, 20);

    // 60 ticks of fading music: 960 ms.
    game.frames(59, 16);
    EXPECT_EQ(w.gameState, vc::GameState::Play);
    // 59 * 16 * 0.000625 = 0.59, so 0.01 of the volume is left. One more 16 ms frame takes exactly
    // that, and the game over comes with it.
    EXPECT_NEAR(w.stageMusic->getVolume(), 0.6 - 59 * 16 * 0.000625, 1e-5); // nothing raises it meanwhile
    game.frame(16);
    ASSERT_EQ(w.gameState, vc::GameState::GameOver);

    // The reset the game-over screen starts from.
    EXPECT_EQ(w.stage, 1);
    EXPECT_EQ(w.health, 100);
    EXPECT_EQ(w.healthShown, 100);
    // One 16 ms frame moves the stage clock by 16 * 0.00625 = 0.1, so both 5.0 and 4.9 are
    // accepted.
    EXPECT_NEAR(w.progress, 5.0, 0.1 + 1e-9); // the later steps of that frame still ran
    EXPECT_EQ(w.bossPhase, 0);
    EXPECT_FALSE(w.stageAdvance);
    EXPECT_FALSE(w.stageClear);
    EXPECT_EQ(w.deathSpin, vector3df(0, 0, 0));
    EXPECT_EQ(w.shake, 0);
    EXPECT_EQ(w.playerShip->getPosition(), vector3df(0, -2, -2));
    EXPECT_EQ(w.playerShip->getRotation(), vector3df(0, 0, 0));
    EXPECT_EQ(w.battleship->getPosition(), vector3df(-65, -2, -40));
    EXPECT_EQ(w.battleship->getRotation(), vector3df(0, 180, 0));
    for (auto* box : w.skyBox) EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(alphaOf(w.weaponImage), 0u);
    EXPECT_EQ(w.ships[0].free, 1);
    EXPECT_FALSE(vc::nodeOf(w, w.ships[0])->isVisible());
    EXPECT_EQ(w.bullets[0].free, 1);
    EXPECT_FALSE(vc::nodeOf(w, w.bullets[0])->isVisible());
    EXPECT_EQ(w.explosions[0].life, 0);
    // The score and the charge are the game-over screen's to show and clear.
    EXPECT_GE(w.score, 4321);
    EXPECT_EQ(w.powerCharge, 40);

    EXPECT_TRUE(sound.sounds.front()->stopped);
    ASSERT_NE(w.menuMusic, nullptr);
    EXPECT_EQ(w.menuMusic->getVolume(), 0);
    EXPECT_EQ(sound.plays.back().file, "resources/finish.mp3");
    // The whole list is searched because the finish sound, not the menu track, is the last one
    // played.
    bool menuTrackStarted = false;
    for (const auto& play : sound.plays)
        if (play.file == "resources/Defenestration.mp3" && play.looped && play.tracked) menuTrackStarted = true;
    EXPECT_TRUE(menuTrackStarted);
}

TEST_F(PlayerShip, LongFrameStillExplodesTheShip) {
    w.health = 0;
    game.frame(16);
    // 700 ms is 43.75 ticks, more than the 39 left, so the timer never stands at exactly 0. The
    // blast must still come, one frame later, and set the timer to -20.
    game.frame(700); // from 39 ticks to below 0 in one frame
    EXPECT_TRUE(w.playerShip->isVisible());
    game.frame(16);
    EXPECT_EQ(w.deathTimer, -20);
    EXPECT_FALSE(w.playerShip->isVisible());
}

// Dying in a boss fight while every explosion burns: the wreck vanishes without a blast, and it is
// the boss track, not the stage track, that fades out and is stopped at the game over.
TEST_F(PlayerShip, DeathInABossFightWithEveryExplosionBurning) {
    auto& sound = game.sound();
    vc::Sound* stageTrack = w.soundEngine->play2D("resources/Redistributable_Framework.mp3", true, false, true);
    stageTrack->setVolume(0.3f); // audible, so a fade of the wrong track would show
    w.stageMusic = stageTrack;
    w.bossMusic = w.soundEngine->play2D("resources/Get_In_The_Car.mp3", true, false, true);
    w.bossMusic->setVolume(0.6f);
    w.bossMusicOn = true;
    w.stage = 3;
    // The stage clock runs downwards, and -600 lies past the boss mark of -530.
    w.progress = -600;
    // A life of 1000 outlasts the 41 frames below, so no slot comes free for the wreck. Without a
    // slot there is neither blast sound nor shake, yet the timer still has to move on to -20.
    for (vc::Explosion& explosion : w.explosions) explosion.life = 1000;
    w.health = 0;

    game.frames(41, 16); // 40 ticks of sinking, then the moment of the blast
    EXPECT_EQ(w.deathTimer, -20);
    EXPECT_FALSE(w.playerShip->isVisible());
    EXPECT_FALSE(w.playerExhaust->isVisible());
    EXPECT_FALSE(w.playerBurst->isVisible());
    EXPECT_EQ(w.shake, 0);
    const auto effects = sound.effects();
    EXPECT_EQ(std::count(effects.begin(), effects.end(), "resources/explo.wav"), 0);

    game.frame(16);
    EXPECT_NEAR(w.bossMusic->getVolume(), 0.6 - 16 * 0.000625, 1e-6);
    EXPECT_FLOAT_EQ(stageTrack->getVolume(), 0.3f);
    while (w.gameState == vc::GameState::Play && w.deathTimer > -200) game.frame(16);
    // The loop above also gives up once the timer reaches -200, so this tells a real game over
    // from a fade that never ends.
    ASSERT_EQ(w.gameState, vc::GameState::GameOver);
    // Sounds are listed in the order they were started: 0 is the stage track, 1 the boss track.
    EXPECT_TRUE(sound.sounds[1]->stopped);
    EXPECT_FALSE(sound.sounds[0]->stopped);
    EXPECT_FALSE(w.bossMusicOn);
    EXPECT_EQ(w.destroyer->getPosition(), vector3df(0, -35, -15));
    for (auto* station : {w.station, w.stationC1, w.stationC2}) {
        EXPECT_EQ(station->getPosition(), vector3df(0, 30, -32));
        EXPECT_EQ(station->getRotation(), vector3df(0, 45, 0));
    }
}

TEST_F(PlayerShip, PauseFreezesEveryClockAndBlinksThePicture) {
    // Each clock is given something to do, and the left key stays down through the pause; a value
    // that was idle anyway would prove nothing when found unchanged.
    w.shake = 20;
    w.shakeSmall = true;
    w.powerTime = 50;
    w.healthShown = 100;
    w.health = 60;
    w.playerReload = 5;
    game.keyDown(vc::KeyLeft);
    game.frames(3, 16);
    w.stageImage[0]->setColor(irr::video::SColor(200, 255, 255, 255));

    game.tap(vc::KeyC);
    game.frame(16);
    ASSERT_TRUE(w.paused);
    EXPECT_EQ(alphaOf(w.pausedImage), 0u);
    EXPECT_EQ(alphaOf(w.weaponImage), 0u);
    EXPECT_EQ(alphaOf(w.stageImage[0]), 0u);

    // A copy, not a reference, so the paused frames cannot change what they are compared with.
    const vc::GamePlay before = w;
    const double fadeBefore = w.fade;
    unsigned brightest = 0, faintest = 255;
    for (int i = 0; i < 200; ++i) { // 3.2 s: longer than one blink
        game.frame(16);
        brightest = std::max(brightest, alphaOf(w.pausedImage));
        faintest = std::min(faintest, alphaOf(w.pausedImage));
    }
    EXPECT_EQ(brightest, 254u);
    EXPECT_EQ(faintest, 0u);
    EXPECT_EQ(w.progress, before.progress);
    EXPECT_EQ(w.score, before.score);
    EXPECT_EQ(w.fade, fadeBefore);
    EXPECT_EQ(w.shake, before.shake);
    EXPECT_EQ(w.shakeTilt, before.shakeTilt);
    EXPECT_EQ(w.powerTime, before.powerTime);
    EXPECT_EQ(w.healthShown, before.healthShown);
    EXPECT_EQ(w.playerReload, before.playerReload);
    EXPECT_EQ(w.trafficTimer, before.trafficTimer);
    EXPECT_EQ(w.orbitAngle, before.orbitAngle);
    EXPECT_EQ(w.playerShip->getPosition(), before.playerPos);

    game.tap(vc::KeyC);
    game.frame(16);
    EXPECT_FALSE(w.paused);
    EXPECT_EQ(alphaOf(w.pausedImage), 0u);
    EXPECT_EQ(alphaOf(w.weaponImage), 255u);
    // The clock counts down, so a smaller value means that time has passed.
    EXPECT_LT(w.progress, before.progress); // the resuming frame already plays
}

TEST_F(PlayerShip, DeathSequenceStandsStillWhilePaused) {
    w.health = 0;
    game.frames(10, 16);
    const double timer = w.deathTimer;
    game.tap(vc::KeyC);
    // 30 ticks, or 480 ms, of sinking are left at the pause. These 1600 ms would carry an unpaused
    // death well past the blast.
    game.frames(100, 16);
    EXPECT_EQ(w.deathTimer, timer);
    EXPECT_TRUE(w.playerShip->isVisible());
}

// One steering run: the keys held, the number and length of the frames, and the position and bank
// in degrees expected at the end.
struct MoveCase {
    const char* name;
    std::vector<int> keys;
    int frames;
    int frameMs;
    float x, z, bank;
};

class PlayerMoves : public PlayerShip, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(PlayerMoves, StaysInTheFieldAndBanks) {
    const MoveCase& c = GetParam();
    for (int key : c.keys) game.keyDown(key);
    game.frames(c.frames, c.frameMs);
    const vector3df pos = w.playerShip->getPosition();
    // Sideways speed is 0.00375 per ms, or 0.06 in a 16 ms frame, so the edge at 2.4 is reached
    // after 40 frames and the rest of the 100 press against it.
    EXPECT_NEAR(pos.X, c.x, 1e-4);
    EXPECT_NEAR(pos.Y, -2, 1e-6);
    EXPECT_NEAR(pos.Z, c.z, 1e-4);
    // The bank grows by 9 degrees in a 16 ms frame until it has reached 45. It is not cut back to
    // 45: with 14 ms frames five steps give 39.375, still under the limit, so a sixth is added and
    // it ends at 47.25.
    EXPECT_NEAR(w.playerShip->getRotation().Z, c.bank, 1e-3);
    EXPECT_EQ(w.playerPos, pos);
}

// Start (0, -2, -2). Left is +x and banks to negative z-rotation.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerMoves,
    ::testing::Values(MoveCase{"LeftOneFrame", {vc::KeyLeft}, 1, 16, 0.06f, -2, -9},
                      MoveCase{"LeftToTheEdgeBankStopsAtLimit", {vc::KeyLeft}, 100, 16, 2.4f, -2, -45},
                      MoveCase{"RightToTheEdge", {vc::KeyRight}, 100, 16, -2.4f, -2, 45},
                      // 7.875 degrees a frame: the last step carries the bank past the limit.
                      MoveCase{"BankOvershootsByTheLastStep", {vc::KeyLeft}, 6, 14, 6 * 14 * 0.00375f, -2, -47.25f},
                      MoveCase{"LeftAndRightCancel", {vc::KeyLeft, vc::KeyRight}, 10, 16, 0, -2, 0},
                      MoveCase{"UpToTheFarBound", {vc::KeyUp}, 400, 16, 0, -9, 0},
                      MoveCase{"DownToTheNearBound", {vc::KeyDown}, 100, 16, 0, -1.2f, 0},
                      MoveCase{"UpAndDownCancel", {vc::KeyUp, vc::KeyDown}, 10, 16, 0, -2, 0},
                      MoveCase{"Diagonal", {vc::KeyRight, vc::KeyUp}, 10, 16, -0.6f, -2.3f, 45}),
    [](const ::testing::TestParamInfo<MoveCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(PlayerShip, BankLevelsOutWithoutPassingZero) {
    game.keyDown(vc::KeyRight);
    game.frames(3, 16); // 27 degrees
    game.keyUp(vc::KeyRight);
    game.frame(16);
    EXPECT_NEAR(w.playerShip->getRotation().Z, 18, 1e-4);
    game.frames(2, 16);
    EXPECT_NEAR(w.playerShip->getRotation().Z, 0, 1e-4);
    // Three frames at 9 degrees have used up the 27; this extra one shows that the ship does not
    // tip over to the other side.
    game.frame(16);
    EXPECT_NEAR(w.playerShip->getRotation().Z, 0, 1e-4);
}

TEST_F(PlayerShip, LeavingStageTakesTheControlsAndFliesAhead) {
    game.keyDown(vc::KeyLeft);
    game.frames(4, 16);
    w.stageAdvance = true;
    w.bannerFade = 1; // the stage-end image is up: no fade to black yet
    game.keyDown(vc::KeyDown);
    game.frames(10, 16);
    const vector3df pos = w.playerShip->getPosition();
    // X keeps the 0.24 gained before the exit although left is still held, and down has no effect
    // either. The ship flies ahead by 0.2 a frame while the 36 degrees of bank level out.
    EXPECT_NEAR(pos.X, 4 * 0.06, 1e-4);
    EXPECT_NEAR(pos.Z, -2 - 10 * 16 * 0.0125, 1e-4);
    EXPECT_NEAR(w.playerShip->getRotation().Z, 0, 1e-4);
    game.frames(200, 16);
    // Far beyond -9, the bound that stops a steered ship, so that bound must not apply on the way
    // out.
    EXPECT_LT(w.playerShip->getPosition().Z, -30);
    EXPECT_FALSE(w.playerExhaust->isVisible());
}

TEST_F(PlayerShip, CameraFlamesAndListenerFollowTheShip) {
    game.keyDown(vc::KeyLeft);
    game.keyDown(vc::KeyUp);
    game.frames(20, 16);
    game.frame(16); // the camera leans toward where the ship was at the start of the frame
    const vector3df before = w.shipPos;
    const vector3df ship = w.playerShip->getPosition();
    const vector3df target = w.camera->getTarget();
    // After 20 frames the ship is at X 1.2 and Z -2.6, so the camera aims at about (0.06, 0.087,
    // -1).
    EXPECT_NEAR(target.X, before.X / 20, 1e-5);
    EXPECT_NEAR(target.Y, before.Z / -30, 1e-5);
    EXPECT_NEAR(target.Z, -1, 1e-6);
    EXPECT_EQ(w.playerExhaust->getPosition(), ship + vector3df(0, 0, 0.12f));
    const vector3df orbit = w.playerBurst->getPosition() - ship;
    EXPECT_NEAR(orbit.getLength(), 0.5, 1e-4);
    EXPECT_NEAR(orbit.Y, 0, 1e-6);
    // atan2 gives an angle between -pi and pi, while the orbit angle may have gone beyond that;
    // remainder folds it into the same range.
    EXPECT_NEAR(std::atan2(orbit.Z, orbit.X), std::remainder(w.orbitAngle, 2 * vc::pi), 1e-3);
    EXPECT_EQ(game.sound().listenerPosition, ship);
}

TEST_F(PlayerShip, ShakeSwingsTheCameraAndSettles) {
    w.shake = 20;
    w.shakeSmall = true;
    double widest = 0;
    int frames = 0;
    while (w.shake != 0 && frames < 500) {
        // Frames of a quarter tick sample the swing finely enough to catch its widest point, and
        // the limit of 500 frames ends the loop should the shake never settle.
        game.frame(4);
        ++frames;
        widest = std::max(widest, std::fabs(w.shakeTilt));
        EXPECT_FLOAT_EQ(static_cast<float>(std::fabs(w.camera->getUpVector().Y)), 1.0f);
    }
    EXPECT_EQ(w.shake, 0);
    EXPECT_NEAR(widest, 0.02, 1e-9);
    EXPECT_LT(std::fabs(w.shakeTilt), 0.01);
    EXPECT_GT(frames * 4, 160); // ten ticks of full shake before it may settle
}

} // namespace
