/*
 * Builds a world by hand on a null video driver inside a temporary directory, then plays it
 * through the boss stages and the player's death. It does the setup itself: device, driver, scene
 * manager and GUI go into the world first, since the scene and image builders work from them. The
 * nodes are checked before play begins.
 */
#include "StageFlowFixture.h"

#include "shell/GuiImages.h"
#include "shell/WorldScene.h"
#include "bosses/BossFramework.h"
#include "bosses/StageProgress.h"
#include "stage/Combat.h"
#include "stage/PlayFrame.h"
#include "stage/StageStart.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// Without any resource files the scene still has every node and image, so play goes on showing less.
TEST(MissingAssets, EveryNodeExistsAndAGameCanBePlayed) {
    vctest::TempDir dir;
    const std::filesystem::path previous = std::filesystem::current_path();
    // The game names its files by relative paths such as resources/shoot.wav, so changing the
    // working directory hides them. The setting belongs to the whole process and is put back at
    // the end.
    std::filesystem::current_path(dir.path());

    vc::MyEventReceiver keys;
    vc::RecordingSoundEngine sound;
    auto w = std::make_unique<vc::World>();
    irr::SIrrlichtCreationParameters params;
    params.DriverType = irr::video::EDT_NULL;
    params.EventReceiver = &keys;
    w->device = irr::createDeviceEx(params);
    ASSERT_NE(w->device, nullptr);
    w->device->getLogger()->setLogLevel(irr::ELL_NONE);
    w->driver = w->device->getVideoDriver();
    w->smgr = w->device->getSceneManager();
    w->guienv = w->device->getGUIEnvironment();
    w->soundEngine = &sound;
    w->receiver = &keys;
    vc::createWorldScene(*w);
    vc::createGuiImages(*w);

    for (const vc::AIShip& ship : w->ships) {
        ASSERT_NE(vc::nodeOf(*w, ship), nullptr);
        EXPECT_FALSE(vc::nodeOf(*w, ship)->isVisible());
    }
    for (irr::scene::IAnimatedMeshSceneNode* node :
         {w->battleship, w->destroyer, w->station, w->stationC1, w->stationC2, w->playerShip}) {
        ASSERT_NE(node, nullptr);
        EXPECT_FALSE(node->isVisible());
    }
    for (irr::gui::IGUIImage* image : {w->weaponImage, w->pausedImage, w->stageEndImage, w->stageImage[0], w->stageImage[4]})
        ASSERT_NE(image, nullptr);

    // Each boss fights on without its meshes: it arrives and can be worn down.
    w->gameState = vc::GameState::Play;
    for (int stage : {1, 3, 5}) {
        SCOPED_TRACE(stage);
        vc::startPlay(*w);
        w->stage = static_cast<std::uint8_t>(stage);
        w->fade = 0;
        // The stage clock counts down, so starting a hair above the mark lets the first frame
        // cross it.
        w->progress = vc::bossMark - 0.001;
        for (int i = 0; i < 800; ++i) {
            // Refilled every frame so that the boss cannot end the game during the 800 frames.
            w->health = 100;
            w->frameTime = 16;
            vc::playStep(*w);
        }
        EXPECT_GE(w->bossPhase, 2);
        // So little health is left that one hit finishes the boss.
        w->bossHealth = 0.05;
        vc::Bullet& shot = w->bullets[0];
        vc::launchShot(*w, shot, w->station->getPosition(), vc::ShotLook{vc::PlayerShot, nullptr, 0.02f, 0.2f, 500, 600});
        vc::bossHit(*w, shot);
        EXPECT_EQ(w->bossPhase, 6);
    }

    w->stage = 1;
    w->fade = 127;
    w->health = 0;
    // Stops early once play ends; 120 frames are about 1.9 seconds.
    for (int i = 0; i < 120 && w->gameState == vc::GameState::Play; ++i) {
        w->frameTime = 16;
        vc::playStep(*w);
    }
    EXPECT_EQ(w->gameState, vc::GameState::GameOver);

    w->device->drop();
    std::filesystem::current_path(previous);
}

} // namespace
