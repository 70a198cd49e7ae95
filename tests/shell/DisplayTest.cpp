// Window and full screen: where the 4:3 picture sits in any window, the switch keys kept from the
// game, and a switch in the middle of play changing nothing but the window.
#include "HeadlessGame.h"

#include "shell/DisplayMode.h"
#include "shell/PictureFrame.h"
#include "stage/StageStart.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using irr::core::dimension2du;
using irr::core::recti;

// The scale is the smaller of width / 640 and height / 480. For 1920x1080 that is min(3, 2.25) =
// 2.25, so the picture is 1440 wide and starts at (1920 - 1440) / 2 = 240. Fractions of a pixel
// are dropped: 1000x700 gives a width of 933.33, kept as 933, with the left edge at 33. In a 1x1
// window the height of 0.75 drops to 0, and the scale expected with that empty area is 0, not 1 /
// 640.
TEST(Display, PictureIsTheLargestCentredFourByThree) {
    struct Case {
        dimension2du window;
        recti area;
        // Window pixels for one unit of the 640x480 picture.
        double scale;
    } cases[] = {
        {{640, 480}, {0, 0, 640, 480}, 1},
        {{1280, 960}, {0, 0, 1280, 960}, 2},
        {{2560, 1920}, {0, 0, 2560, 1920}, 4},
        {{1920, 1080}, {240, 0, 1680, 1080}, 2.25},  // bars left and right
        {{1080, 1920}, {0, 555, 1080, 1365}, 1.6875},  // bars above and below
        {{1000, 700}, {33, 0, 966, 700}, 700 / 480.0},
        {{320, 240}, {0, 0, 320, 240}, 0.5},
        {{1, 1}, {0, 0, 1, 0}, 0},
        {{0, 0}, {0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.Width << "x" << c.window.Height);
        const vc::PictureFrame frame = vc::fitPicture(c.window);
        EXPECT_EQ(frame.area, c.area);
        EXPECT_DOUBLE_EQ(frame.scale, c.scale);
    }
}

// An area up to 1440x1080 is drawn at its own size, while the larger ones here are drawn at half.
// The area from 320 to 2240 is 1920x1440, for example, and gives a 960x720 scene. An empty area
// gives an empty scene.
TEST(Display, SceneIsDrawnAtTheWholeFractionThatFits) {
    const std::pair<recti, dimension2du> cases[] = {
        {{0, 0, 640, 480}, {640, 480}},
        {{240, 0, 1680, 1080}, {1440, 1080}},  // a 1920x1080 desktop: the picture's own pixels
        {{0, 0, 1600, 1200}, {800, 600}},
        {{320, 0, 2240, 1440}, {960, 720}},    // a 2560x1440 desktop
        {{0, 0, 2560, 1920}, {1280, 960}},     // the window at 4 times
        {{480, 0, 3360, 2160}, {1440, 1080}},  // a 3840x2160 desktop
        {{0, 0, 0, 0}, {0, 0}},
    };
    for (const auto& [area, scene] : cases) {
        SCOPED_TRACE(testing::Message() << area.getWidth() << "x" << area.getHeight());
        // Only the area is filled in, so the expected size has to follow from it without the
        // scale.
        vc::PictureFrame picture;
        picture.area = area;
        EXPECT_EQ(vc::sceneSizeFor(picture), scene);
    }
}

// A scale out of range is moved to the nearer end: -3 and 0 give the size of 1, and 9 gives the
// size of 4.
TEST(Display, WindowScaleStaysWithinOneToFour) {
    const std::pair<int, dimension2du> cases[] = {
        {-3, {640, 480}}, {0, {640, 480}}, {1, {640, 480}}, {2, {1280, 960}}, {4, {2560, 1920}}, {9, {2560, 1920}},
    };
    for (const auto& [scale, size] : cases) {
        SCOPED_TRACE(scale);
        EXPECT_EQ(vc::windowOfScale(scale), size);
    }
}

// A key event as the X11 device delivers it: Alt+Enter comes as its two keys, with no flag.
struct KeyStep {
    irr::EKEY_CODE key;
    bool down;
};

TEST(Display, SwitchKeysNeverReachTheGame) {
    using irr::KEY_F11;
    using irr::KEY_LMENU;
    using irr::KEY_RETURN;
    using irr::KEY_RMENU;
    // A press repeated with no release between is a held key, and counts as one switch. What hides
    // Enter is Alt being down at the moment Enter is pressed; the order of the releases makes no
    // difference. Enter pressed before Alt belongs to the game, and so does its release, or the
    // game would see it held for good.
    struct Case {
        const char* name;
        std::vector<KeyStep> steps;
        int switches;
        bool enterSeen;  // the game's tables saw Enter go down
        bool enterHeld;  // and hold it at the end
    } cases[] = {
        {"F11", {{KEY_F11, true}, {KEY_F11, false}}, 1, false, false},
        {"F11 held, its press repeating", {{KEY_F11, true}, {KEY_F11, true}, {KEY_F11, true}, {KEY_F11, false}}, 1,
         false, false},
        {"F11 twice", {{KEY_F11, true}, {KEY_F11, false}, {KEY_F11, true}, {KEY_F11, false}}, 2, false, false},
        {"Alt+Enter", {{KEY_LMENU, true}, {KEY_RETURN, true}, {KEY_RETURN, false}, {KEY_LMENU, false}}, 1, false,
         false},
        {"Alt let go before Enter", {{KEY_LMENU, true}, {KEY_RETURN, true}, {KEY_LMENU, false}, {KEY_RETURN, false}},
         1, false, false},
        {"right Alt+Enter, Enter repeating",
         {{KEY_RMENU, true}, {KEY_RETURN, true}, {KEY_RETURN, true}, {KEY_RETURN, false}, {KEY_RMENU, false}}, 1,
         false, false},
        {"Enter alone", {{KEY_RETURN, true}, {KEY_RETURN, false}}, 0, true, false},
        {"Enter, then Alt while it is held", {{KEY_RETURN, true}, {KEY_LMENU, true}, {KEY_RETURN, false}}, 0, true,
         false},
        {"Enter after Alt was let go", {{KEY_LMENU, true}, {KEY_LMENU, false}, {KEY_RETURN, true}}, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new receiver for each case, so that no held key or waiting switch carries over from
        // the one before.
        vc::MyEventReceiver receiver;
        bool enterSeen = false;
        for (const KeyStep& step : c.steps) {
            // The event counts as handled even when the key is hidden from the game's tables.
            const bool handled = receiver.OnEvent(vc::keyEvent(step.key, step.down));
            EXPECT_TRUE(handled);
            // Gathered after every step, since a press let go later in the list would no longer
            // show at the end.
            enterSeen |= receiver.isKeyPressed(KEY_RETURN);
            EXPECT_FALSE(receiver.isKeyDown(KEY_F11));
            EXPECT_FALSE(receiver.isKeyPressed(KEY_F11));
        }
        EXPECT_EQ(receiver.displayKeys.takeSwitches(), c.switches);
        EXPECT_EQ(receiver.displayKeys.takeSwitches(), 0);  // taken once
        EXPECT_EQ(enterSeen, c.enterSeen);
        EXPECT_EQ(receiver.isKeyDown(KEY_RETURN), c.enterHeld);
    }
}

// One game goes through three switches in turn: F11 to full screen, a double F11 that stays there,
// and Alt+Enter back to the window.
TEST(Display, SwitchInPlayChangesOnlyTheWindow) {
    vctest::HeadlessGame game;
    vc::World& w = game.world();
    w.gameState = vc::GameState::Play;
    vc::startPlay(w);
    // The last argument asks for a tracked sound, so that there is a handle to compare after the
    // switch.
    w.stageMusic = w.soundEngine->play2D("resources/Redistributable_Framework.mp3", true, false, true);
    game.frames(20, 16);
    // No frames are run between these copies and the checks, so exact equality is fair even for
    // doubles: any difference would come from the switch itself.
    const double score = w.score, progress = w.progress;
    const auto playsBefore = game.sound().plays.size();
    const irr::core::vector3df ship = w.playerPos;

    game.keyDown(irr::KEY_F11);
    game.keyUp(irr::KEY_F11);
    vc::followWindow(w);
    EXPECT_TRUE(w.window.fullScreen);
    EXPECT_TRUE(w.playerOptions.fullScreen);  // the player's choice, kept for the next start
    EXPECT_EQ(w.gameState, vc::GameState::Play);
    EXPECT_EQ(w.score, score);
    EXPECT_EQ(w.progress, progress);
    EXPECT_EQ(w.playerPos, ship);
    // Together with the count of plays below, this shows that the music was neither stopped nor
    // started again.
    EXPECT_EQ(game.sound().stopAllCount, 0);
    EXPECT_EQ(game.sound().plays.size(), playsBefore);
    ASSERT_NE(w.stageMusic, nullptr);
    EXPECT_GT(w.stageMusic->getVolume(), -1.0f);  // the same handle, still there

    // Two presses within one frame come back to where they started.
    for (int i = 0; i < 2; ++i) {
        game.keyDown(irr::KEY_F11);
        game.keyUp(irr::KEY_F11);
    }
    // Both presses are waiting when this is called. Treating them as a single switch would leave
    // the game in the window.
    vc::followWindow(w);
    EXPECT_TRUE(w.window.fullScreen);

    game.keyDown(irr::KEY_LMENU);
    game.keyDown(irr::KEY_RETURN);
    game.keyUp(irr::KEY_RETURN);
    game.keyUp(irr::KEY_LMENU);
    vc::followWindow(w);
    EXPECT_FALSE(w.window.fullScreen);
    EXPECT_FALSE(w.playerOptions.fullScreen);
    game.frames(5, 16);
    EXPECT_EQ(w.gameState, vc::GameState::Play);
}

// The corrected scale is written back to the player's options, so 0 is kept as 1 and 7 as 4.
TEST(Display, OptionsApplyWithTheScaleKeptInRange) {
    vctest::HeadlessGame game;
    vc::World& w = game.world();
    const std::pair<int, int> scales[] = {{0, 1}, {3, 3}, {7, 4}};
    for (const auto& [asked, kept] : scales) {
        SCOPED_TRACE(asked);
        w.playerOptions.windowScale = asked;
        // Only the middle case asks for full screen, so the same game is taken into it and out
        // again.
        w.playerOptions.fullScreen = asked == 3;
        vc::applyDisplayOptions(w);
        EXPECT_EQ(w.playerOptions.windowScale, kept);
        EXPECT_EQ(w.window.fullScreen, asked == 3);
        // Headless there is no window to scale the picture into.
        EXPECT_FALSE(w.window.scaled);
    }
}

} // namespace
