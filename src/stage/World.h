#pragma once
// The world record: every value the game keeps, in one place, owned by the entry routine.
// Each subsystem's per-frame steps are free functions over it.
#include <irrlicht.h>

#include "persist/PlayerOptions.h"
#include "shell/WindowState.h"
#include "stage/GameRules.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vc {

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
};

enum BulletKind : std::uint8_t {
    PlayerShot = 0,
    PowerShot = 1,
    EnemyShot = 2,
    HeavyShot = 3,
};

enum PickupKind : std::uint8_t {
    Repair = 0,
    FullRepair = 1,
};

constexpr int bulletPoolSize = 70;
constexpr int pickupPoolSize = 5;
constexpr int explosionPoolSize = 15;
constexpr int shipPoolSize = 40;
constexpr int levelTableSize = 400;
constexpr int stageCount = 5;
constexpr int nameSlotSize = 15;   // a name and its terminator
constexpr int topTableSize = 5;
constexpr int onlineReplySize = 10000;

struct Bullet {
    float x = 0, y = 0, z = 0;
    std::uint8_t free = 1;
    std::uint8_t kind = PlayerShot;
    irr::scene::IParticleSystemSceneNode* node = nullptr;
};

struct Pickup {
    float x = 0, y = 0, z = 0;
    std::uint8_t free = 1;
    std::uint8_t kind = Repair;
    irr::scene::IParticleSystemSceneNode* node = nullptr;
};

struct Explosion {
    irr::scene::IParticleSystemSceneNode* node = nullptr;
    float life = 0;
};

class AIShip {
public:
    AIShip() : spin(0, 0, 0), drift(0, 0, 0) {}

    float x = 0, y = 0, z = 0;
    float deathTimer = 0;
    float reload = 0;
    float vx = 0;
    std::uint8_t free = 1;
    std::uint8_t dying = 0;
    std::uint8_t hp = 0;
    std::int8_t kind = 0;
    std::int8_t dirX = 1;
    std::int8_t dirY = 1;
    irr::core::vector3df spin;
    irr::core::vector3df drift;
    irr::scene::IAnimatedMeshSceneNode* node = nullptr;
    irr::scene::IParticleSystemSceneNode* exhaust = nullptr;
};

struct LevelEntry {
    float x = 0;
    float mark = 0;
    std::int8_t kind = 0;
};

struct World {
    // Engine handles (start-up).
    irr::IrrlichtDevice* device = nullptr;
    irr::video::IVideoDriver* driver = nullptr;
    irr::scene::ISceneManager* smgr = nullptr;
    irr::gui::IGUIEnvironment* guienv = nullptr;
    SoundEngine* soundEngine = nullptr;
    MyEventReceiver* receiver = nullptr;
    // Records each game for its replay; none in tests that don't ask for it, nor while a replay plays.
    ReplayRecorder* replayRecorder = nullptr;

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

    // The 3D scene, made once at start-up.
    Bullet bullets[bulletPoolSize];
    Pickup pickups[pickupPoolSize];
    AIShip ships[shipPoolSize];
    Explosion explosions[explosionPoolSize];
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
    // The engine's animation clock (particles): the frame times added up, so a replay, whatever
    // its pace, draws the same flames as the game it recorded.
    std::uint32_t engineClock = 0;
    // Play frames since the game began, the first one 1.
    std::uint32_t gameFrame = 0;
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
    WindowState window;
    Sound* menuMusic = nullptr;
    Sound* stageMusic = nullptr;
    Sound* bossMusic = nullptr;
    bool bossMusicOn = false;

    // Stage play.
    double health = fullHealth;
    double healthShown = fullHealth;
    double score = 0;
    double playerReload = 0;
    std::int32_t powerCharge = 0;
    double powerTime = 0;
    double deathTimer = 0;
    irr::core::vector3df deathSpin{0, 0, 0};
    irr::core::vector3df playerPos{0, 0, 0};
    float orbitAngle = 0;
    double shake = 0;
    double shakeTilt = 0;
    bool shakeSwing = false;
    bool shakeSmall = false;
    std::uint8_t stage = 1;
    // The stage the last game ended on (the game over puts the world back on stage 1).
    std::uint8_t lastGameStage = 0;
    double progress = 5.0;
    LevelEntry levelTable[levelTableSize];
    std::int32_t levelCount = 0;
    bool stageClear = false;
    bool stageAdvance = false;
    double bannerFade = 0;
    bool bannerShown = false;
    bool paused = false;
    double pauseBlink = 0;
    bool pauseBlinkDown = false;
    double trafficTimer = 60;

    // Scratch of the Play frame: the ship's position and rotation read at the camera step,
    // this frame's movement, and the shot count of the volley being fired.
    irr::core::vector3df shipPos{0, 0, 0};
    irr::core::vector3df shipRot{0, 0, 0};
    irr::core::vector3df moveStep{0, 0, 0};
    int volleyN = 0;

    // Bosses.
    std::uint8_t bossPhase = 0;
    double bossHealth = fullBossHealth;
    double bossTimer = 0;
    double bossShotTimer = 0;
    double bossSwayVel = 0;
    std::int32_t bossCount = 0;
    double bossBarFade = 0;
    // The explosion slot the destroyer's bow glow holds and renews during a charge; -1 for none.
    std::int32_t bossGlowSlot = -1;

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
    // One bit per save file (settings, pname, stats, scores) that was there at start but could not
    // be read: it is never replaced during the run, so what it holds is not lost.
    std::uint8_t unreadableSaveFiles = 0;

    // Highscore screen.
    bool onlineFetched = false;
    bool onlineOk = false;
    char onlineReply[onlineReplySize] = {};
    std::vector<std::string> onlinePieces;
    std::int32_t onlineRows = 0;
    std::int8_t onlineScroll = 0;

    // Game over and name entry.
    std::int32_t nameCursor = 0;
};

} // namespace vc
