#pragma once
// The world record: every value the game keeps, in one place, owned by the entry routine.
// Each subsystem's per-frame steps are free functions over it.
#include <irrlicht.h>

#include "persist/PlayerOptions.h"
#include "shell/FramePacer.h"
#include "shell/FrameRateCounter.h"
#include "shell/WindowState.h"
#include "stage/GamePlay.h"
#include "stage/GameRules.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vc {

class Gamepads;
class MyEventReceiver;
class ReplayRecorder;
class SoundEngine;
class Sound;

enum class GameState : std::uint8_t {
    Menu = 1,
    Play = 2,
    Settings = 3,
    Highscores = 4,
    GameOver = 5,
    // A won game's ending: the victory screen and the credits, then the name entry.
    Victory = 6,
    Options = 7,
};

constexpr int wreckFirePoolSize = 12;
constexpr int nameSlotSize = 15;   // a name and its terminator
constexpr int topTableSize = 5;
constexpr int onlineReplySize = 10000;

// Everything the game keeps: the values a game plays with (its GamePlay part, so steps read them
// as the world's own fields), and the engine, scene, screens and saved values around them.
struct World : GamePlay {
    // A world made goes on from the generator drawn from until then, and draws from its own.
    World() {
        randomGenerator.state = randomState();
        generatorBefore = drawRandomFrom(randomGenerator);
    }
    ~World() { stopDrawingRandomFrom(randomGenerator, generatorBefore); }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    RandomGenerator* generatorBefore = nullptr;

    // Engine handles (start-up).
    irr::IrrlichtDevice* device = nullptr;
    irr::video::IVideoDriver* driver = nullptr;
    irr::scene::ISceneManager* smgr = nullptr;
    irr::gui::IGUIEnvironment* guienv = nullptr;
    SoundEngine* soundEngine = nullptr;
    MyEventReceiver* receiver = nullptr;
    // Records each game for its replay; none in tests that don't ask for it, nor while a replay plays.
    ReplayRecorder* replayRecorder = nullptr;
    // The gamepads' input; none where SDL's game controllers could not start, and in most tests.
    Gamepads* gamepads = nullptr;

    // 2D images, in their order of creation, and the fonts.
    irr::gui::IGUIImage* introImage = nullptr;
    irr::gui::IGUIImage* weaponImage = nullptr;
    irr::gui::IGUIImage* logoImage = nullptr;
    irr::gui::IGUIImage* statsImage = nullptr;
    irr::gui::IGUIImage* menuCursorImage = nullptr;
    irr::gui::IGUIImage* musicMarkImage = nullptr;
    irr::gui::IGUIImage* soundMarkImage = nullptr;
    irr::gui::IGUIImage* menuImage = nullptr;
    irr::gui::IGUIImage* settingsImage = nullptr;
    irr::gui::IGUIImage* gameFinishedImage = nullptr;
    irr::gui::IGUIImage* stageImage[stageCount] = {};
    irr::gui::IGUIImage* stageEndImage = nullptr;
    irr::gui::IGUIImage* pausedImage = nullptr;
    irr::gui::IGUIFont* font = nullptr;
    irr::gui::IGUIFont* font2 = nullptr;

    // The 3D scene, made once at start-up. The pools' nodes go slot for slot with the pools' slots
    // (nodeOf below): a slot's values are the game's, its node is the scene's.
    irr::scene::IParticleSystemSceneNode* bulletNodes[bulletPoolSize] = {};
    irr::scene::IParticleSystemSceneNode* pickupNodes[pickupPoolSize] = {};
    irr::scene::IAnimatedMeshSceneNode* shipNodes[shipPoolSize] = {};
    irr::scene::IParticleSystemSceneNode* shipExhausts[shipPoolSize] = {};
    irr::scene::IParticleSystemSceneNode* explosionNodes[explosionPoolSize] = {};
    // A sinking boss's own fires and flung debris, beside the explosion pool so that no hit burst or
    // wreck blast of play ever finds a slot taken by them. Drawing only: play never reads them, and
    // they are not among the game's values.
    irr::scene::IParticleSystemSceneNode* wreckFireNodes[wreckFirePoolSize] = {};
    float wreckFireLife[wreckFirePoolSize] = {}; // ticks of 16 ms left; 0 for a free one
    std::uint32_t wreckFireCount = 0;             // fires lit in this sinking; picks each one's place
    bool wreckFinalBlast = false;                 // the wreck's last, largest blast has gone off
    irr::scene::IAnimatedMeshSceneNode* battleship = nullptr;
    irr::scene::IAnimatedMeshSceneNode* destroyer = nullptr;
    irr::scene::IAnimatedMeshSceneNode* station = nullptr;
    irr::scene::IAnimatedMeshSceneNode* stationC1 = nullptr;
    irr::scene::IAnimatedMeshSceneNode* stationC2 = nullptr;
    irr::scene::IAnimatedMeshSceneNode* playerShip = nullptr;
    irr::scene::IParticleSystemSceneNode* playerExhaust = nullptr;
    irr::scene::IParticleSystemSceneNode* playerBurst = nullptr;
    irr::scene::ICameraSceneNode* camera = nullptr;
    irr::scene::ISceneNode* skyBox[stageCount] = {};

    // Looked up once at start-up, so play never searches the engine's caches by file name.
    irr::video::ITexture* fireTexture = nullptr;        // "resources/fire.png"
    irr::video::ITexture* fireOrangeTexture = nullptr;  // "resources/fire_orange.png"
    irr::video::ITexture* fireGreenTexture = nullptr;   // "resources/fire_green.png"
    irr::video::ITexture* firePurpleTexture = nullptr;  // "resources/fire_purple.png"
    irr::video::ITexture* fireRedTexture = nullptr;     // "resources/fire_red.png"
    irr::video::ITexture* weaponTexture = nullptr;      // "resources/weapon.PNG"
    // What danger and reward look like: each kind of shot and pickup has a sprite of its own.
    irr::video::ITexture* enemyShotTexture = nullptr;   // "resources/shot_enemy.png"
    irr::video::ITexture* heavyShotTexture = nullptr;   // "resources/shot_heavy.png"
    irr::video::ITexture* playerShotTexture = nullptr;  // "resources/shot_player.png"
    irr::video::ITexture* powerShotTexture = nullptr;   // "resources/shot_power.png"
    irr::video::ITexture* repairTexture = nullptr;      // "resources/pickup_repair.png"
    irr::video::ITexture* fullRepairTexture = nullptr;  // "resources/pickup_full_repair.png"
    irr::video::ITexture* debrisTexture = nullptr;      // "resources/debris.png"
    irr::video::ITexture* weaponPowerupTexture = nullptr; // "resources/weapon_powerup.PNG"
    irr::scene::IAnimatedMesh* enemyLowMesh = nullptr;  // "resources/enemyfighter/enemy_low.b3d"
    irr::scene::IAnimatedMesh* enemyMlowMesh = nullptr; // "resources/enemyfighter/enemy_mlow.b3d"
    irr::scene::IAnimatedMesh* trafficMesh = nullptr;   // "resources/vlowspaceship/SHIP_VLOW.b3d"

    // Main loop.
    GameState gameState = GameState::Menu;
    std::uint32_t frameStart = 0;
    std::int32_t frameTime = 0;
    std::int32_t playTime = 0;
    // The frame-rate reading background traffic decides on, read once before the frame's logic.
    std::int32_t frameRate = 0;
    FrameRateCounter frameRateCounter;
    // Holds the frames to the cap of playerOptions.frameCap; the display's refresh rate (0 when
    // unknown) is read again whenever the screen changes size.
    FramePacer framePacer;
    int displayRefreshHz = 0;
    irr::core::dimension2du refreshReadForSize{0, 0};
    // The swap interval last asked of the driver (VerticalSync.h), -1 before the first frame, and
    // whether the driver took the request.
    int swapInterval = -1;
    bool swapIntervalTaken = false;
    // The engine's animation clock (particles): the frame times added up, so a replay, whatever
    // its pace, draws the same flames as the game it recorded.
    std::uint32_t engineClock = 0;
    double fade = 0;
    // The menu's Quit and an unreadable player name end the program with this status.
    bool quitRequested = false;
    int exitStatus = 0;
    // The next piece of the assets start-up leaves for the menu's frames (LaterAssets.h); -1 once
    // all of them are in.
    int nextLaterAsset = -1;

    // Menu and settings.
    std::uint8_t menuCursor = 0;
    std::uint8_t settingsCursor = 0;
    bool menuLeaving = false;
    bool musicOn = true;
    bool soundOn = true;
    PlayerOptions playerOptions;
    // The options screen: its row, the column of a binding row (0 keyboard, 1 gamepad), the
    // input being bound (OptionsCapture), and the line it says below the rows.
    std::uint8_t optionsCursor = 0;
    std::uint8_t optionsColumn = 0;
    std::uint8_t optionsCapture = 0;
    std::uint8_t optionsMessage = 0;
    std::int8_t optionsMessageAction = -1;
    std::int32_t optionsMessageInput = 0;
    WindowState window;
    Sound* menuMusic = nullptr;
    Sound* stageMusic = nullptr;
    Sound* bossMusic = nullptr;
    bool bossMusicOn = false;

    // The stage the last game ended on (the game over puts the world back on stage 1).
    std::uint8_t lastGameStage = 0;
    // Saved values.
    char playerName[nameSlotSize] = {};
    std::int32_t statHoursPlayed = 0;
    std::int32_t statMinutesPlayed = 0;
    std::int32_t statSecondsPlayed = 0;
    std::int32_t statTimesPlayed = 0;
    std::int32_t statTotalScore = 0;
    std::int32_t statShipsDestroyed = 0;
    std::int32_t statBeatenGame = 0;
    std::int32_t statBulletsShot = 0;
    char topNames[topTableSize][nameSlotSize] = {};
    std::int32_t topScores[topTableSize] = {};
    // One bit per file the game keeps (settings, pname, stats, scores, options) that was there at
    // start but could not be read: it is never replaced during the run, so what it holds is not lost.
    std::uint8_t unreadableSaveFiles = 0;

    // Highscore screen.
    bool onlineFetched = false;
    bool onlineOk = false;
    // The visit's fetch found an online table set up (an address from the build, the environment
    // or online.conf), and the page address to show when it cannot be reached.
    bool onlineSetUp = false;
    std::string onlinePage;
    char onlineReply[onlineReplySize] = {};
    std::vector<std::string> onlinePieces;
    std::int32_t onlineRows = 0;
    std::int8_t onlineScroll = 0;

    // Game over and name entry.
    std::int32_t nameCursor = 0;

    // The ending of a won game (screens/VictorySequence.h).
    struct Ending {
        // The game being ended was won: its end leads through the ending to the name entry.
        bool won = false;
        std::uint8_t part = 0;   // a VictoryPart
        double clock = 0;        // ms into the part
        double creditsTop = 0;   // where the credits' top edge is on screen, in pixels
        // The fire key seen up since the ending began: a key still held from the fight, or held
        // down and repeating, skips nothing.
        bool fireWasUp = false;
        // The destroyed-ships statistic when the game began, for the game's own count.
        std::int32_t killsAtGameStart = 0;
        irr::video::ITexture* victoryPicture = nullptr;
        irr::video::ITexture* creditsPicture = nullptr;
    } ending;
};

// The scene node of a pool slot.
inline irr::scene::IParticleSystemSceneNode* nodeOf(const World& world, const Bullet& slot) {
    return world.bulletNodes[&slot - world.bullets];
}
inline irr::scene::IParticleSystemSceneNode* nodeOf(const World& world, const Pickup& slot) {
    return world.pickupNodes[&slot - world.pickups];
}
inline irr::scene::IParticleSystemSceneNode* nodeOf(const World& world, const Explosion& slot) {
    return world.explosionNodes[&slot - world.explosions];
}
inline irr::scene::IAnimatedMeshSceneNode* nodeOf(const World& world, const AIShip& slot) {
    return world.shipNodes[&slot - world.ships];
}
inline irr::scene::IParticleSystemSceneNode* exhaustOf(const World& world, const AIShip& slot) {
    return world.shipExhausts[&slot - world.ships];
}

} // namespace vc
