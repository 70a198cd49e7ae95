#include "shell/MenuScreen.h"

#include "math/MathLib.h"
#include "persist/SaveFiles.h"
#include "shell/GuiImages.h"
#include "shell/LaterAssets.h"
#include "shell/MyEventReceiver.h"
#include "shell/OptionsScreen.h"
#include "shell/SoundEffects.h"
#include "shell/SoundEngine.h"
#include "stage/LevelFile.h"
#include "stage/MusicRamp.h"
#include "stage/StageStart.h"

namespace vc {

namespace {

using irr::core::position2di;

constexpr double menuMusicFadeInBelow = 0.5;
// Equal to menuMusicFadeInBelow, whose test is strict, so the menu's fade-in does not raise music
// restarted at this volume.
constexpr float settingsMusicVolume = 0.5f;
constexpr int markStep = 110;                // on and off positions of the settings marks

enum MenuItem : std::uint8_t { StartItem = 0, ScoresItem = 1, SettingsItem = 2, QuitItem = 3 };
enum SettingsRow : std::uint8_t { MusicRow = 0, SoundRow = 1, BackRow = 2, OptionsItemRow = 3 };

// A cursor step: on `key` pressed while at `from`, go to `to` and move the highlight by (dx, dy).
struct CursorRule {
    int key;
    std::uint8_t from;
    std::uint8_t to;
    int dx, dy;
};

// The first matching rule wins, so their order matters. Items lie 0 1 over 2 3; no wrap.
const CursorRule menuRules[] = {
    {KeyRight, StartItem, ScoresItem, +159, 0},   {KeyDown, StartItem, SettingsItem, 0, +50},
    {KeyLeft, ScoresItem, StartItem, -159, 0},    {KeyDown, ScoresItem, QuitItem, 0, +50},
    {KeyRight, SettingsItem, QuitItem, +159, 0},  {KeyUp, SettingsItem, StartItem, 0, -50},
    {KeyLeft, QuitItem, SettingsItem, -159, 0},   {KeyUp, QuitItem, ScoresItem, 0, -50},
};

const CursorRule settingsRules[] = {
    {KeyDown, MusicRow, SoundRow, 0, +47},
    {KeyDown, SoundRow, BackRow, +116, +95},
    {KeyUp, BackRow, SoundRow, -116, -95},
    {KeyUp, SoundRow, MusicRow, 0, -47},
    {KeyDown, BackRow, OptionsItemRow, 0, +48},
    {KeyUp, OptionsItemRow, BackRow, 0, -48},
};

// The highlight's place on each settings row, for backing out of the screen from any of them.
const position2di settingsRowPlace[] = {{132, 198}, {132, 245}, {248, 340}, {248, 388}};

// From the menu's settings item onto the music row, and from the back row onto the settings item.
const position2di enterSettingsStep(-38, -190);
// The steps of a full visit must add up to zero, or the highlight drifts. Across: -38 + 0 + 116 -
// 78 = 0; down: -190 + 47 + 95 + 48 = 0.
const position2di leaveSettingsStep(-78, +48);

template <std::size_t N>
void applyFirstRule(World& world, const CursorRule (&rules)[N], std::uint8_t& cursor) {
    for (const CursorRule& rule : rules) {
        if (rule.from == cursor && world.receiver->isKeyPressed(rule.key)) {
            cursor = rule.to;
            world.menuCursorImage->move(position2di(rule.dx, rule.dy));
            // Stopping here keeps it to one step a frame. The cursor has already changed, so going
            // on would let one Down press match the next rule too and run from the music row to
            // the back row.
            return;
        }
    }
}

bool pressed(const World& world, int key) { return world.receiver->isKeyPressed(key); }

Sound* startMusic(World& world, const char* file) { return world.soundEngine->play2D(file, true, false, true); }

void fadeMenu(World& world) {
    if (world.menuLeaving) {
        if (world.musicOn && volumeOf(world.menuMusic) > 0) lowerTrack(world.menuMusic, world.frameTime);
        world.fade = max(2, 0, world.fade - world.frameTime * fadeRate);
        const int alpha = fadeAlpha(world.fade);
        setAlpha(world.logoImage, alpha);
        setAlpha(world.menuCursorImage, alpha);
        setAlpha(world.menuImage, alpha);
    } else if (world.fade < fadeFull) {
        if (world.musicOn) raiseTrack(world.menuMusic, world.frameTime, menuMusicFadeInBelow);
        world.fade = min(2, fadeFull, world.fade + world.frameTime * fadeRate);
        setAlpha(world.logoImage, fadeAlpha(world.fade));
    } else {
        setAlpha(world.menuCursorImage, 255);
        setAlpha(world.menuImage, 255);
    }
}

// The menu has faded out: stage 1 begins under a full black overlay that the stage fades away.
void startFirstStage(World& world) {
    resetForNewGame(world);
    world.fade = fadeFull;
    world.gameState = GameState::Play;
    if (world.musicOn) {
        stopSound(world.menuMusic);
        world.stageMusic = startMusic(world, stageTrackFile);
        setVolumeOf(world.stageMusic, 0);
    }
    world.playTime = 0;
    world.statTimesPlayed += 1;
    loadLevel(world, 1);
}

void chooseMenuItem(World& world) {
    // Every choice but Quit leads to what the menu's frames may still be loading.
    if (world.menuCursor != QuitItem) finishLoading(world);
    switch (world.menuCursor) {
    case StartItem:
        playEffect(world, chooseBeepFile);
        world.menuLeaving = true;
        break;
    case ScoresItem:
        playEffect(world, chooseBeepFile);
        setAlpha(world.logoImage, 0);
        setAlpha(world.menuImage, 0);
        setAlpha(world.menuCursorImage, 0);
        holdScreenPicture(world, ScreenPicture::Scores);
        setAlpha(world.statsImage, 255);
        world.onlineFetched = false;
        world.onlineScroll = 0;
        world.gameState = GameState::Highscores;
        break;
    case SettingsItem:
        playEffect(world, chooseBeepFile);
        setAlpha(world.menuImage, 0);
        holdScreenPicture(world, ScreenPicture::Settings);
        setAlpha(world.settingsImage, 255);
        setAlpha(world.musicMarkImage, 255);
        setAlpha(world.soundMarkImage, 255);
        world.menuCursorImage->move(enterSettingsStep);
        world.settingsCursor = MusicRow;
        world.gameState = GameState::Settings;
        break;
    case QuitItem:
        world.quitRequested = true;
        world.exitStatus = 0;
        break;
    default: break;
    }
}

void leaveSettings(World& world) {
    // Backed out of from another row, the highlight goes by the back row, where the step out starts.
    world.menuCursorImage->move(settingsRowPlace[BackRow] - settingsRowPlace[world.settingsCursor]);
    world.settingsCursor = BackRow;
    playEffect(world, chooseBeepFile);
    setAlpha(world.menuImage, 255);
    setAlpha(world.settingsImage, 0);
    releaseScreenPicture(world, ScreenPicture::Settings);
    setAlpha(world.musicMarkImage, 0);
    setAlpha(world.soundMarkImage, 0);
    world.menuCursorImage->move(leaveSettingsStep);
    writeSettings(world);
    world.gameState = GameState::Menu;
}

void switchSettings(World& world) {
    const bool left = pressed(world, KeyLeft);
    const bool right = pressed(world, KeyRight);
    if (world.settingsCursor == MusicRow) {
        if (right && world.musicOn) {
            world.soundEngine->stopAllSounds();
            world.musicOn = false;
            world.musicMarkImage->move(position2di(+markStep, 0));
            playEffect(world, stepBeepFile);
        } else if (left && !world.musicOn) {
            world.menuMusic = startMusic(world, menuTrackFile);
            setVolumeOf(world.menuMusic, settingsMusicVolume);
            world.musicOn = true;
            world.musicMarkImage->move(position2di(-markStep, 0));
            playEffect(world, stepBeepFile);
        }
    } else if (world.settingsCursor == SoundRow) {
        if (right && world.soundOn) {
            world.soundOn = false;
            world.soundMarkImage->move(position2di(+markStep, 0));
        } else if (left && !world.soundOn) {
            world.soundOn = true;
            world.soundMarkImage->move(position2di(-markStep, 0));
            playEffect(world, stepBeepFile);
        }
    }
}

// The menu reacts to keys only when fully faded in and not leaving for a game.
bool answersKeys(const World& world) { return !world.menuLeaving && world.fade >= fadeFull; }

} // namespace

void menuStep(World& world) {
    const std::uint8_t cursorBefore = world.menuCursor;
    if (answersKeys(world)) applyFirstRule(world, menuRules, world.menuCursor);
    if (world.menuCursor != cursorBefore) playEffect(world, stepBeepFile);
    fadeMenu(world);
    if (world.fade <= 0 && world.menuLeaving) startFirstStage(world);
    // Asked again: the fade-in may have completed in this very frame.
    if (pressed(world, KeyX) && answersKeys(world)) chooseMenuItem(world);
}

void settingsStep(World& world) {
    if (pressed(world, KeyX) && world.settingsCursor == OptionsItemRow) return enterOptions(world);
    // Escape (the gamepad's east button) backs out from any row, as X on the back row does.
    if ((pressed(world, KeyX) && world.settingsCursor == BackRow) || pressed(world, KeyEscape)) leaveSettings(world);
    const std::uint8_t rowBefore = world.settingsCursor;
    applyFirstRule(world, settingsRules, world.settingsCursor);
    if (world.settingsCursor != rowBefore) playEffect(world, stepBeepFile);
    switchSettings(world);
}

void drawLogoBeforeItShows(World& world) {
    if (world.gameState != GameState::Menu || world.menuLeaving || world.fade > 0) return;
    irr::gui::IGUIImage* logo = world.logoImage;
    if (!logo || !logo->getImage() || logo->getColor().getAlpha() != 0) return;
    // The image's own drawing, so that the way of drawing is exactly the one the lit frame uses.
    const bool shown = logo->isVisible();
    logo->setVisible(true);
    logo->draw();
    logo->setVisible(shown);
}

} // namespace vc
