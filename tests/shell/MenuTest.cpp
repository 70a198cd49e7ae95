/*
 * Drives the title menu and the settings screen through a headless game: keys are tapped, frames
 * of a chosen length are run, and then the world's state, the images' alpha and position, and the
 * recorded sounds are checked. The fixtures build on each other, Menu waiting out the fade-in and
 * Settings walking on from there into the settings screen. Tests clear the recorded effects just
 * before the step they examine, so an expected list holds that step's sounds alone. Timing is
 * counted in 16 ms frames, and an extra or missing frame changes the expected fade values.
 */
#include "HeadlessGame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vc::GameState;
using vc::KeyDown;
using vc::KeyLeft;
using vc::KeyRight;
using vc::KeyUp;
using vc::KeyX;

constexpr int fadeFrames = 127;  // 16 ms frames: one fade level each, 2032 ms in all
const char* const beep = "resources/beep.wav";
const char* const beep2 = "resources/beep2.wav";
const char* const menuMusic = "resources/Defenestration.mp3";
const char* const stageMusic = "resources/Redistributable_Framework.mp3";

int alphaOf(const irr::gui::IGUIImage* image) { return static_cast<int>(image->getColor().getAlpha()); }

irr::core::position2di at(const irr::gui::IGUIImage* image) {
    return image->getRelativePosition().UpperLeftCorner;
}

// Runs through all the sounds without stopping at a match, so the latest start of a file wins.
// Returns null when the file was never played.
const vc::RecordingSoundEngine::RecordedSound* lastTrack(vctest::HeadlessGame& game, const std::string& file) {
    const vc::RecordingSoundEngine::RecordedSound* found = nullptr;
    for (const auto& sound : game.sound().sounds)
        if (sound->file == file) found = sound.get();
    return found;
}

// A game started as the real one is, with the menu already faded in.
class Menu : public ::testing::Test {
protected:
    // One frame more than the fade takes, because the menu items appear in the frame after it
    // ends. The sounds recorded on the way are then forgotten.
    explicit Menu(vctest::GameStart start = {}) : game(start) {
        game.frames(fadeFrames + 1, 16);
        game.sound().forget();
    }

    // All the keys are tapped before the one frame runs, so the game sees them together. Keys
    // meant to act one after another need separate calls.
    void press(std::initializer_list<int> keys) {
        for (int key : keys) game.tap(key);
        game.frame(16);
    }

    // Must stay declared before the world reference, which is initialised from it: members are
    // initialised in the order of declaration.
    vctest::HeadlessGame game;
    vc::World& w = game.world();
};

TEST(MenuFadeIn, LogoAndMusicFadeInOver2032MsWhileKeysDoNothing) {
    vctest::HeadlessGame game{vctest::GameStart{}};
    vc::World& w = game.world();
    const auto* music = lastTrack(game, menuMusic);
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->volume, 0.0f);

    game.frame(0);  // the first frame has no time to fade
    EXPECT_EQ(w.fade, 0);
    EXPECT_EQ(alphaOf(w.logoImage), 0);

    // Runs 126 frames, one short of the full fade, with keys tapped in each to show that they are
    // ignored.
    for (int i = 1; i < fadeFrames; ++i) {
        game.tap(KeyRight);
        game.tap(KeyX);
        game.frame(16);
    }
    EXPECT_EQ(w.fade, 126);
    // The logo's alpha is twice the fade: 126 gives 252, and the full 127 gives 254, so the logo
    // never quite reaches 255.
    EXPECT_EQ(alphaOf(w.logoImage), 252);
    EXPECT_EQ(alphaOf(w.menuImage), 0);
    EXPECT_EQ(w.menuCursor, 0);
    EXPECT_EQ(w.gameState, GameState::Menu);
    EXPECT_TRUE(game.sound().effects().empty());
    // The music rose by 0.005 a frame until it passed 0.5, then stayed.
    EXPECT_GE(music->volume, 0.5f);
    EXPECT_LE(music->volume, 0.6f);
    // The tolerance is one step of 0.005 plus rounding. Had the volume kept rising for all 126
    // frames it would have reached 0.63.
    EXPECT_NEAR(music->volume, 0.5f, 0.006f);

    game.frame(16);
    EXPECT_EQ(w.fade, 127);
    EXPECT_EQ(alphaOf(w.logoImage), 254);
    EXPECT_EQ(alphaOf(w.menuImage), 0);  // the items appear all at once, in the next frame
    game.frame(16);
    EXPECT_EQ(alphaOf(w.menuImage), 255);
    EXPECT_EQ(alphaOf(w.menuCursorImage), 255);
    EXPECT_EQ(alphaOf(w.logoImage), 254);
}

TEST(MenuFadeIn, LongFramesClampAtTheLimits) {
    vctest::HeadlessGame game{vctest::GameStart{}};
    // A single frame longer than the whole fade. At 0.005 per 16 ms the volume would rise by about
    // 1.56, so 0.6 is the upper limit being applied, past the 0.5 at which short frames stop.
    game.frame(5000);
    EXPECT_EQ(game.world().fade, 127);
    EXPECT_FLOAT_EQ(lastTrack(game, menuMusic)->volume, 0.6f);
}

// One key press and what must follow it: the selected item, the cursor image's position, and
// whether the step sound plays.
struct CursorStep {
    int key;
    int item;
    int x, y;
    bool beeps;
};

// Items 0 and 1 form the upper row, 2 and 3 the lower one. The 16 steps try each direction from
// each item once: eight moves that succeed with a beep, and eight against an edge that change
// nothing and stay silent.
TEST_F(Menu, CursorWalksTheGridWithoutWrapping) {
    const CursorStep walk[] = {
        {KeyLeft, 0, 170, 338, false}, {KeyUp, 0, 170, 338, false},  {KeyRight, 1, 329, 338, true},
        {KeyRight, 1, 329, 338, false}, {KeyUp, 1, 329, 338, false}, {KeyDown, 3, 329, 388, true},
        {KeyDown, 3, 329, 388, false},  {KeyRight, 3, 329, 388, false}, {KeyLeft, 2, 170, 388, true},
        {KeyLeft, 2, 170, 388, false},  {KeyDown, 2, 170, 388, false}, {KeyUp, 0, 170, 338, true},
        {KeyDown, 2, 170, 388, true},   {KeyRight, 3, 329, 388, true}, {KeyUp, 1, 329, 338, true},
        {KeyLeft, 0, 170, 338, true},
    };
    int step = 0;
    for (const CursorStep& s : walk) {
        SCOPED_TRACE(testing::Message() << "step " << step++);
        game.sound().forget();
        press({s.key});
        EXPECT_EQ(w.menuCursor, s.item);
        EXPECT_EQ(at(w.menuCursorImage), irr::core::position2di(s.x, s.y));
        EXPECT_EQ(game.sound().effects(), s.beeps ? std::vector<std::string>{beep2} : std::vector<std::string>{});
    }
}

// Down and Right arrive in the same frame at item 0. Only Right counts: the cursor ends on item 1,
// not on 2, nor on 3 as it would if both moves were made.
TEST_F(Menu, FirstMatchingRuleWins) {
    press({KeyDown, KeyRight});
    EXPECT_EQ(w.menuCursor, 1);
    EXPECT_EQ(at(w.menuCursorImage), irr::core::position2di(329, 338));
}

TEST_F(Menu, CursorStepIsSilentWithSoundOff) {
    w.soundOn = false;
    press({KeyRight});
    EXPECT_EQ(w.menuCursor, 1);
    EXPECT_TRUE(game.sound().effects().empty());
}

TEST_F(Menu, StartFadesMenuAndMusicOutThenStartsStageOne) {
    const auto* music = lastTrack(game, menuMusic);
    const float startVolume = music->volume;
    // Taken before the key press, so this index will hold the first volume set after it.
    const std::size_t rampStart = music->volumeHistory.size();
    press({KeyX});
    EXPECT_TRUE(w.menuLeaving);
    EXPECT_EQ(game.sound().effects(), std::vector<std::string>{beep});
    // The frame that takes the choice does not lower the fade yet. The 126 frames below bring it
    // to 1, and one more starts the game.
    EXPECT_EQ(w.fade, 127);

    // Values left from an earlier game: the play count must go on from 4 to 5, and the banner's
    // fade must be reset.
    w.statTimesPlayed = 4;
    w.playTime = 999;
    w.bannerFade = 112; // the last game ended while its stage banner was showing
    for (int i = 1; i < fadeFrames; ++i) press({KeyRight, KeyX});
    EXPECT_EQ(w.gameState, GameState::Menu);
    EXPECT_EQ(w.fade, 1);
    EXPECT_EQ(alphaOf(w.logoImage), 2);
    EXPECT_EQ(alphaOf(w.menuImage), 2);
    EXPECT_EQ(alphaOf(w.menuCursorImage), 2);
    EXPECT_EQ(w.menuCursor, 0);  // no key counted while leaving
    // 0.005 less each frame, held at 0.
    ASSERT_GT(music->volumeHistory.size(), rampStart + 1);
    EXPECT_NEAR(music->volumeHistory[rampStart], startVolume - 0.005f, 1e-5);
    // From a little over 0.5 the volume needs about 101 steps to reach 0, so it is silent well
    // before the 126 frames are over.
    EXPECT_EQ(music->volume, 0.0f);
    EXPECT_EQ(lastTrack(game, stageMusic), nullptr);

    game.frame(16);
    EXPECT_EQ(w.gameState, GameState::Play);
    // The fade is back at its full value as soon as play begins, while menuLeaving stays set.
    EXPECT_EQ(w.fade, 127);
    EXPECT_TRUE(w.menuLeaving);
    EXPECT_TRUE(music->stopped);
    const auto* stage = lastTrack(game, stageMusic);
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->volume, 0.0f);
    EXPECT_EQ(w.statTimesPlayed, 5);
    EXPECT_FALSE(w.bannerShown);
    EXPECT_EQ(w.bannerFade, 0); // so stage 1's banner waits for its mark
    // Still only the beep of the choice: the keys tapped during the fade made no sound.
    EXPECT_EQ(game.sound().effects(), std::vector<std::string>{beep});
}

class MenuMusicOff : public Menu {
protected:
    // The first byte of the settings file is the music switch, the second the sound switch. The
    // length is given because a string built from the literal alone would end at the leading zero
    // byte.
    MenuMusicOff() : Menu(vctest::GameStart{{{"settings", std::string("\x00\x01", 2)}}}) {}
};

TEST_F(MenuMusicOff, StartingAGameStartsNoMusic) {
    EXPECT_TRUE(game.sound().sounds.empty());
    press({KeyX});
    game.frames(fadeFrames, 16);
    EXPECT_EQ(w.gameState, GameState::Play);
    EXPECT_TRUE(game.sound().sounds.empty());
    // 422 is the x of a mark in its off position; 312 is the on position.
    EXPECT_EQ(at(w.musicMarkImage), irr::core::position2di(422, 195));
}

TEST_F(Menu, ScoresItemShowsTheStatsScreen) {
    // Leftovers of an earlier visit, which entering the screen has to reset.
    w.onlineFetched = true;
    w.onlineScroll = 3;
    press({KeyRight});
    game.sound().forget();
    press({KeyX});
    EXPECT_EQ(w.gameState, GameState::Highscores);
    EXPECT_EQ(game.sound().effects(), std::vector<std::string>{beep});
    EXPECT_EQ(alphaOf(w.logoImage), 0);
    EXPECT_EQ(alphaOf(w.menuImage), 0);
    EXPECT_EQ(alphaOf(w.menuCursorImage), 0);
    EXPECT_EQ(alphaOf(w.statsImage), 255);
    EXPECT_FALSE(w.onlineFetched);
    EXPECT_EQ(w.onlineScroll, 0);
}

TEST_F(Menu, QuitEndsWithStatusZero) {
    // A value other than 0, so the check below shows that quitting sets the status.
    w.exitStatus = 7;
    // Separate presses, because two arrows in one frame would make only one move. The cursor goes
    // from item 0 to 2 and then to 3.
    press({KeyDown});
    press({KeyRight});
    press({KeyX});
    EXPECT_TRUE(w.quitRequested);
    EXPECT_EQ(w.exitStatus, 0);
}

class Settings : public Menu {
protected:
    // The base fixture has already faded the menu in. Down selects item 2, the settings, and
    // forgetting the step sound leaves only the beep of entering for the tests to see.
    Settings() {
        press({KeyDown});
        game.sound().forget();
        press({KeyX});
    }
};

TEST_F(Settings, EnteringShowsTheSettingsScreenOnTheMusicRow) {
    EXPECT_EQ(w.gameState, GameState::Settings);
    EXPECT_EQ(game.sound().effects(), std::vector<std::string>{beep});
    EXPECT_EQ(w.settingsCursor, 0);
    EXPECT_EQ(at(w.menuCursorImage), irr::core::position2di(132, 198));
    EXPECT_EQ(alphaOf(w.menuImage), 0);
    EXPECT_EQ(alphaOf(w.logoImage), 254);
    EXPECT_EQ(alphaOf(w.menuCursorImage), 255);
    for (auto* image : {w.settingsImage, w.musicMarkImage, w.soundMarkImage}) EXPECT_EQ(alphaOf(image), 255);
    EXPECT_EQ(at(w.musicMarkImage), irr::core::position2di(312, 195));
    EXPECT_EQ(at(w.soundMarkImage), irr::core::position2di(312, 242));
}

// Rows 0 and 1 are music and sound, where X does nothing; row 2 is back and row 3 the options.
// Left on the music row is silent too, as the music is already on.
TEST_F(Settings, RowsMoveWithoutWrapAndXOnlyActsOnBack) {
    // The options row lies below back, the last row.
    const CursorStep walk[] = {
        {KeyUp, 0, 132, 198, false},  {KeyX, 0, 132, 198, false},     {KeyDown, 1, 132, 245, true},
        {KeyX, 1, 132, 245, false},   {KeyDown, 2, 248, 340, true},   {KeyDown, 3, 248, 388, true},
        {KeyDown, 3, 248, 388, false}, {KeyUp, 2, 248, 340, true},    {KeyUp, 1, 132, 245, true},
        {KeyUp, 0, 132, 198, true},   {KeyLeft, 0, 132, 198, false},
    };
    int step = 0;
    for (const CursorStep& s : walk) {
        SCOPED_TRACE(testing::Message() << "step " << step++);
        game.sound().forget();
        press({s.key});
        EXPECT_EQ(w.gameState, GameState::Settings);
        EXPECT_EQ(w.settingsCursor, s.item);
        EXPECT_EQ(at(w.menuCursorImage), irr::core::position2di(s.x, s.y));
        EXPECT_EQ(game.sound().effects(), s.beeps ? std::vector<std::string>{beep2} : std::vector<std::string>{});
    }
    // Moving about must leave the file as it was, with both switches on.
    EXPECT_TRUE(vctest::readFileBytes(game.dir().file("settings")) == std::string("\x01\x01", 2));
}

TEST_F(Settings, MusicSwitchesOffSilencingEverythingAndBackOnAtHalfVolume) {
    game.sound().forget();
    press({KeyRight});
    EXPECT_FALSE(w.musicOn);
    // Switching the music off stops every sound. The second Right below must not do so again, so
    // the count stays at 1.
    EXPECT_EQ(game.sound().stopAllCount, 1);
    EXPECT_EQ(at(w.musicMarkImage), irr::core::position2di(422, 195));
    EXPECT_EQ(game.sound().effects(), std::vector<std::string>{beep2});
    press({KeyRight});  // already off
    EXPECT_EQ(game.sound().stopAllCount, 1);

    game.sound().forget();
    // Stopped tracks stay in the list, so a restart shows as one more entry at the end.
    const std::size_t tracksBefore = game.sound().sounds.size();
    press({KeyLeft});
    EXPECT_TRUE(w.musicOn);
    ASSERT_EQ(game.sound().sounds.size(), tracksBefore + 1);
    const auto& restarted = *game.sound().sounds.back();
    EXPECT_EQ(restarted.file, menuMusic);
    // The world must point at the new track, not at the stopped one, or later volume changes would
    // go to the wrong sound. It starts at 0.5 at once, without a fade.
    EXPECT_EQ(w.menuMusic, &restarted);
    EXPECT_FLOAT_EQ(restarted.volume, 0.5f);
    EXPECT_EQ(at(w.musicMarkImage), irr::core::position2di(312, 195));
    EXPECT_EQ(game.sound().effects(), std::vector<std::string>{beep2});
    // Settings take effect at once but are saved only on leaving.
    EXPECT_EQ(vctest::readFileBytes(game.dir().file("settings")), std::string("\x01\x01", 2));
}

// Whether the step beeps depends on the switch's new value: turning sound off is silent, turning
// it on is heard. The music is not stopped either way.
TEST_F(Settings, SoundSwitchesSilentlyOffAndAudiblyOn) {
    press({KeyDown});
    game.sound().forget();
    press({KeyRight});
    EXPECT_FALSE(w.soundOn);
    EXPECT_EQ(at(w.soundMarkImage), irr::core::position2di(422, 242));
    EXPECT_TRUE(game.sound().effects().empty());
    EXPECT_EQ(game.sound().stopAllCount, 0);
    press({KeyUp});  // a silent step now
    press({KeyDown});
    EXPECT_TRUE(game.sound().effects().empty());
    press({KeyLeft});
    EXPECT_TRUE(w.soundOn);
    EXPECT_EQ(at(w.soundMarkImage), irr::core::position2di(312, 242));
    EXPECT_EQ(game.sound().effects(), std::vector<std::string>{beep2});
}

TEST_F(Settings, BackSavesTheSettingsAndReturnsToTheMenu) {
    press({KeyRight});  // music off
    press({KeyDown});
    press({KeyRight});  // sound off
    press({KeyDown});
    game.sound().forget();
    press({KeyX});
    EXPECT_EQ(w.gameState, GameState::Menu);
    EXPECT_TRUE(game.sound().effects().empty());  // sound is off now
    EXPECT_EQ(vctest::readFileBytes(game.dir().file("settings")), std::string("\x00\x00", 2));
    EXPECT_EQ(alphaOf(w.menuImage), 255);
    for (auto* image : {w.settingsImage, w.musicMarkImage, w.soundMarkImage}) EXPECT_EQ(alphaOf(image), 0);
    // The cursor returns to the settings item, the one the player came from.
    EXPECT_EQ(w.menuCursor, 2);
    EXPECT_EQ(at(w.menuCursorImage), irr::core::position2di(170, 388));

    // The menu answers at once, and coming back finds the marks where the settings left them.
    press({KeyX});
    EXPECT_EQ(w.gameState, GameState::Settings);
    EXPECT_EQ(at(w.musicMarkImage), irr::core::position2di(422, 195));
    EXPECT_EQ(at(w.soundMarkImage), irr::core::position2di(422, 242));
}

// The counterpart of the silent return above: with sound still on, back plays the choice's beep.
TEST_F(Settings, BackBeepsWithSoundOn) {
    press({KeyDown});
    press({KeyDown});
    game.sound().forget();
    press({KeyX});
    EXPECT_EQ(w.gameState, GameState::Menu);
    EXPECT_EQ(game.sound().effects(), std::vector<std::string>{beep});
}

} // namespace
