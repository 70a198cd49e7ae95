/*
 * Checks how the game comes up and goes down: the fullscreen question on the console, seeding the
 * random numbers from the clock, start-up on the NULL driver, the statuses it ends with, and
 * loading spread over the menu's frames. Tests that need a game take their options from
 * headless(), which plugs in a recording sound engine. They then either call start() and inspect
 * or alter game.world(), or hand the options to runGame() and look at its status. What the game
 * prints gathers in the fixture's `out`, and its files in the fixture's working folder. The
 * loading tests drive frames by hand: run the device, set frameTime, then call runFrameSteps().
 */
#include "TempDir.h"

#include "math/MathLib.h"
#include "shell/MainLoop.h"
#include "shell/MyEventReceiver.h"
#include "shell/RecordingSoundEngine.h"
#include "shell/Startup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One console session: the whole input, the answer it must give, and what must stay unread in the
// stream afterwards.
struct Answer {
    std::string typed;
    std::optional<bool> fullscreen; // nothing: no console to answer
    std::string leftOver;
};

// "yes please\nnext" is a yes by its 'y', the rest of that line goes, and "next" stays. "\nY\n" is
// a no, since the line end itself is the first character, and the "Y\n" after it must not be taken
// as a second try. A lone "Y" counts even without a line end.
TEST(FullscreenQuestion, FirstCharacterDecidesAndTheLineIsDropped) {
    const Answer answers[] = {
        {"y\n", true, ""},          {"Y\n", true, ""},          {"yes please\nnext", true, "next"},
        {"n\n", false, ""},         {"\n", false, ""},           {"\nY\n", false, "Y\n"},
        {"x y\nY\n", false, "Y\n"}, {"", std::nullopt, ""},     {"Y", true, ""},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE("typed: " + a.typed);
        std::istringstream console(a.typed);
        std::ostringstream out;
        EXPECT_EQ(vc::askFullscreenOnConsole(console, out), a.fullscreen);
        EXPECT_EQ(out.str(),
                  "Do you want the game to run in fullscreen mode?\n"
                  " Press 'Y', and then intro, if you do.\n"
                  " Press any other key, and then intro, if you do not.\n");
        // Stream buffer iterators read past the stream's state flags, so the rest is seen even
        // after the question has hit the end of input, and white space is kept. The extra
        // parentheses stop the line from being parsed as a function declaration.
        std::string rest((std::istreambuf_iterator<char>(console)), std::istreambuf_iterator<char>());
        EXPECT_EQ(rest, a.leftOver);
    }
}

// The product is cut to 32 bits, so it wraps: second 1700000000 gives 1700000000000, which leaves
// the seed 3487918080.
TEST(RandomSeed, IsTheCalendarSecondTimesAThousand) {
    const auto before = static_cast<std::uint64_t>(std::time(nullptr));
    vc::seedRandomFromClock();
    const int first = vc::nextRandom15(), second = vc::nextRandom15();
    const auto after = static_cast<std::uint64_t>(std::time(nullptr));
    bool matched = false;
    // The second may tick over between the two clock readings, so each second from `before` to
    // `after` is tried as the seed.
    for (std::uint64_t t = before; t <= after && !matched; ++t) {
        vc::seedRandom(static_cast<std::uint32_t>(t * 1000u));
        const int a = vc::nextRandom15();
        // Two draws in a row must agree, which makes a chance match less likely than one would.
        // The second draw is skipped when the first differs, which does no harm because the next
        // round seeds anew.
        matched = a == first && vc::nextRandom15() == second;
    }
    EXPECT_TRUE(matched);
}

// The game's own start-up on the NULL driver, with a recording sound engine it can be watched by.
class GameStartup : public ::testing::Test {
protected:
    // The sound engine maker captures `this`, so the options must not be used after the fixture is
    // gone. `recorder` is a bare pointer into an engine that the caller of the maker owns: it is
    // valid only while that engine lives, and a later start points it at the newer one.
    vc::StartupOptions headless() {
        vc::StartupOptions options;
        options.drivers = {irr::video::EDT_NULL};
        options.makeSoundEngine = [this]() -> std::unique_ptr<vc::SoundEngine> {
            ++soundEnginesMade;
            auto engine = std::make_unique<vc::RecordingSoundEngine>();
            recorder = engine.get();
            return engine;
        };
        return options;
    }

    // Answers no to fullscreen, so tests that are not about the question need no console of their
    // own.
    bool start(vc::Game& game) {
        std::istringstream console("n\n");
        return game.start(console, out);
    }

    vctest::GameWorkingDir dir;
    std::ostringstream out;
    vc::RecordingSoundEngine* recorder = nullptr;
    // Counts calls of the maker from headless(); zero shows that start-up ended before it asked
    // for sound.
    int soundEnginesMade = 0;
};

TEST_F(GameStartup, EmptyFolderStartsTheMenuWithDefaultsAndQuietMusic) {
    vc::Game game(headless());
    ASSERT_TRUE(start(game));
    vc::World& w = game.world();
    EXPECT_EQ(w.gameState, vc::GameState::Menu);
    EXPECT_EQ(w.fade, 0);
    EXPECT_EQ(w.frameTime, 0);
    EXPECT_TRUE(w.musicOn);
    for (const char* name : {"settings", "pname", "stats", "scores"}) EXPECT_TRUE(fs::exists(dir.file(name))) << name;

    ASSERT_NE(w.introImage, nullptr);
    EXPECT_FALSE(w.introImage->isVisible());
    irr::gui::IGUIImage* const images[] = {w.weaponImage,  w.logoImage,     w.statsImage,      w.menuCursorImage,
                                           w.musicMarkImage, w.soundMarkImage, w.menuImage,    w.settingsImage,
                                           w.gameFinishedImage, w.stageImage[0], w.stageImage[4], w.stageEndImage,
                                           w.pausedImage};
    for (auto* image : images) {
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getColor().getAlpha(), 0u);
    }
    // Drawing order is creation order: the menu items lie over the highlight, the pause text on top.
    const auto& children = w.guienv->getRootGUIElement()->getChildren();
    // Copied out of Irrlicht's linked list so that the places can be checked by index. One more
    // element on the root changes the count and may shift the indexes below.
    std::vector<irr::gui::IGUIElement*> order;
    for (auto it = children.begin(); it != children.end(); ++it) order.push_back(*it);
    ASSERT_EQ(order.size(), 17u);
    EXPECT_EQ(order[0], w.introImage);
    EXPECT_EQ(order[1], w.weaponImage);
    EXPECT_EQ(order[4], w.menuCursorImage);
    EXPECT_EQ(order[7], w.menuImage);
    EXPECT_EQ(order[16], w.pausedImage);
    EXPECT_FALSE(w.device->getCursorControl()->isVisible());

    // An assertion, not an expectation, because plays[0] is read next. The music is already
    // playing here, but at volume 0, in step with the fade of 0.
    ASSERT_EQ(recorder->plays.size(), 1u);
    EXPECT_EQ(recorder->plays[0].file, "resources/Defenestration.mp3");
    EXPECT_TRUE(recorder->plays[0].looped);
    EXPECT_TRUE(recorder->plays[0].tracked);
    EXPECT_EQ(w.menuMusic->getVolume(), 0.0f);
}

TEST_F(GameStartup, StoredMusicOffStartsSilentWithTheMarkOnOff) {
    // The length is given because the first byte is zero: built from the bare literal, the string
    // would end there and the file would be empty.
    vctest::writeFileBytes(dir.file("settings"), std::string("\x00\x01", 2));
    vc::Game game(headless());
    ASSERT_TRUE(start(game));
    EXPECT_TRUE(recorder->plays.empty());
    EXPECT_EQ(game.world().menuMusic, nullptr);
    // With music on, this mark stands at x 312, as the menu loading test checks; off puts it 110
    // pixels to the right. The sound mark keeps x 312.
    EXPECT_EQ(game.world().musicMarkImage->getRelativePosition().UpperLeftCorner, irr::core::position2di(422, 195));
    EXPECT_EQ(game.world().soundMarkImage->getRelativePosition().UpperLeftCorner, irr::core::position2di(312, 242));
}

TEST_F(GameStartup, UnreadablePlayerNameEndsWithStatusZeroBeforeAnyFrame) {
    // The literal is split because a hex escape takes in as many hex digits as follow, and 'a' to
    // 'f' would be read as part of it. The first byte is 13, the number of letters after it.
    vctest::writeFileBytes(dir.file("pname"), "\x0d" "abcdefghijklm");
    EXPECT_EQ(vc::runGame(*std::make_unique<std::istringstream>("\n"), out, headless()), 0);
    // A start that succeeds creates this file, so its absence shows that start-up stopped earlier.
    EXPECT_FALSE(fs::exists(dir.file("stats")));
}

TEST_F(GameStartup, NoSoundEngineEndsWithStatusOneAndNoMessage) {
    vc::StartupOptions options = headless();
    // Replaces the recording maker, so `recorder` stays null in this test and must not be used.
    options.makeSoundEngine = [] { return std::unique_ptr<vc::SoundEngine>(); };
    std::istringstream console("n\n");
    EXPECT_EQ(vc::runGame(console, out, options), 1);
    EXPECT_EQ(out.str(), vc::fullscreenQuestion);
    // The sound engine is asked for before the settings file is made, so a failed start leaves
    // none behind.
    EXPECT_FALSE(fs::exists(dir.file("settings")));
}

TEST_F(GameStartup, NoDeviceEndsWithStatusOneBeforeTheSoundEngine) {
    vc::StartupOptions options = headless();
    // With no driver to try, no device can be made.
    options.drivers.clear();
    std::istringstream console("y\n");
    EXPECT_EQ(vc::runGame(console, out, options), 1);
    EXPECT_EQ(out.str(), vc::fullscreenQuestion);
    EXPECT_EQ(soundEnginesMade, 0);
}

TEST_F(GameStartup, QuitFromTheMenuLeavesTheMainLoopWithStatusZero) {
    vc::Game game(headless());
    ASSERT_TRUE(start(game));
    vc::World& w = game.world();
    // As if faded in with the highlight walked onto Quit.
    w.fade = 127;
    w.menuCursor = 3;
    // move() shifts the image by this much from where it stands; it does not set a position.
    w.menuCursorImage->move(irr::core::position2di(159, 50));
    irr::SEvent x;
    x.EventType = irr::EET_KEY_INPUT_EVENT;
    // The key data sits in a union that is not initialised; clearing it gives the character, shift
    // and control fields defined values too.
    x.KeyInput = {};
    x.KeyInput.Key = irr::KEY_KEY_X;
    x.KeyInput.PressedDown = true;
    w.device->postEventFromUser(x);
    EXPECT_EQ(game.run(), 0);
    EXPECT_TRUE(w.quitRequested);
}

TEST_F(GameStartup, ClosedWindowEndsTheLoopWithStatusZero) {
    vc::Game game(headless());
    ASSERT_TRUE(start(game));
    // Irrlicht's run() returns false once the device is closed. That way out of the loop gives the
    // same status as Quit, so quitRequested is what tells the two apart.
    game.world().device->closeDevice();
    EXPECT_EQ(game.run(), 0);
    EXPECT_FALSE(game.world().quitRequested);
}

// A scene node that takes a while to draw, like a heavy scene would.
class SlowNode : public irr::scene::ISceneNode {
public:
    // Passing the root node as parent hangs the node into the scene, and the parent takes its own
    // reference.
    explicit SlowNode(irr::scene::ISceneManager* smgr) : ISceneNode(smgr->getRootSceneNode(), smgr) {}
    void OnRegisterSceneNode() override {
        // Without this registration the scene manager would not call render() in its drawing pass.
        // The base call below hands the step on to child nodes.
        if (IsVisible) SceneManager->registerNodeForRendering(this);
        ISceneNode::OnRegisterSceneNode();
    }
    // Busy for 25 ms of the monotonic clock the main loop times frames by.
    void render() override {
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(25)) {
        }
    }
    const irr::core::aabbox3df& getBoundingBox() const override { return box; }

private:
    // The scene manager's culling goes by this box, so it must not be empty.
    irr::core::aabbox3df box{-1, -1, -1, 1, 1, 1};
};

TEST_F(GameStartup, FrameTimeIsTheFramesRealDuration) {
    vc::Game game(headless());
    ASSERT_TRUE(start(game));
    vc::World& w = game.world();
    auto* slow = new SlowNode(w.smgr);
    // Gives up the reference from `new`; the root node's reference keeps the node alive from here
    // on.
    slow->drop();
    // The engine's own timer stands still between device runs; the frame must still see its time.
    vc::runFrame(w);
    // The wait lasts at least 25 ms, so even a time cut down to whole milliseconds reaches 25. The
    // upper limit is wide for slow machines, yet still rules out a clock reading taken for a
    // duration.
    EXPECT_GE(w.frameTime, 25);
    EXPECT_LT(w.frameTime, 5000);
}

} // namespace

namespace {

// The images whose pictures the menu's frames load.
std::vector<irr::gui::IGUIImage*> laterImages(vc::World& w) {
    return {w.weaponImage, w.musicMarkImage, w.soundMarkImage, w.stageEndImage, w.pausedImage};
}

// The images whose pictures come with their screen or stage, not with the menu's frames.
std::vector<irr::gui::IGUIImage*> screenImages(vc::World& w) {
    std::vector<irr::gui::IGUIImage*> images = {w.statsImage, w.settingsImage, w.gameFinishedImage};
    images.insert(images.end(), std::begin(w.stageImage), std::end(w.stageImage));
    return images;
}

// What the menu's frames load is all there: the scene, the pictures, each image as big as one
// made with its picture, and the fonts; the loading image's picture is gone.
void expectEverythingLoaded(vc::World& w) {
    // The counter is 0 before the first piece is loaded, positive while loading is under way and
    // -1 when nothing is left.
    EXPECT_EQ(w.nextLaterAsset, -1);
    EXPECT_NE(w.playerShip, nullptr);
    EXPECT_NE(w.station, nullptr);
    EXPECT_NE(w.camera, nullptr);
    for (irr::scene::ISceneNode* box : w.skyBox) EXPECT_NE(box, nullptr);
    EXPECT_NE(w.font, nullptr);
    EXPECT_NE(w.font2, nullptr);
    for (irr::gui::IGUIImage* image : laterImages(w)) {
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_NE(image->getImage(), nullptr);
        // An image made from a picture takes the picture's size, so equal rectangles show that
        // loading resized the older, empty image. The copy is removed again to leave the root's
        // children as they were.
        irr::gui::IGUIImage* fresh = w.guienv->addImage(image->getImage(), image->getRelativePosition().UpperLeftCorner);
        EXPECT_EQ(image->getRelativePosition(), fresh->getRelativePosition());
        fresh->remove();
    }
    EXPECT_EQ(w.introImage->getImage(), nullptr);
    EXPECT_EQ(w.weaponImage->getImage(), w.weaponTexture);
}

} // namespace

TEST_F(GameStartup, TheMenuComesFirstAndItsFramesLoadTheRest) {
    vc::Game game(headless());
    ASSERT_TRUE(start(game));
    vc::World& w = game.world();
    for (irr::gui::IGUIImage* image : {w.logoImage, w.menuImage, w.menuCursorImage}) EXPECT_NE(image->getImage(), nullptr);
    for (irr::gui::IGUIImage* image : laterImages(w)) EXPECT_EQ(image->getImage(), nullptr);
    for (irr::gui::IGUIImage* image : screenImages(w)) EXPECT_EQ(image->getImage(), nullptr);
    EXPECT_EQ(w.playerShip, nullptr);
    // The loading picture's key hints are written with the small font; the large one waits.
    EXPECT_NE(w.font, nullptr);
    EXPECT_EQ(w.font2, nullptr);
    EXPECT_EQ(w.settingsImage->getRelativePosition().UpperLeftCorner, irr::core::position2di(0, 0));

    // The first frame, without time, shows the menu unlit, the next one still unlit (alpha 0 at
    // half a fade level), the third the logo at alpha 2: nothing loads before that is on screen.
    for (const std::int32_t time : {0, 8, 8}) {
        w.device->run();
        // Set by hand so the fade moves by exact steps: 0, 8 and 16 ms in total, the last making
        // one whole fade level.
        w.frameTime = time;
        vc::runFrameSteps(w);
        EXPECT_EQ(w.nextLaterAsset, 0) << "after a frame of " << time << " ms, fade " << w.fade;
    }
    EXPECT_EQ(w.logoImage->getColor().getAlpha(), 2u);
    int frames = 0;
    // The limit of 100 keeps a stalled load from looping for ever; the check for -1 afterwards
    // then fails. Loading all at once would leave `frames` at 1.
    for (; frames < 100 && w.nextLaterAsset >= 0; ++frames) {
        w.device->run();
        w.frameTime = 16;
        vc::runFrameSteps(w);
    }
    EXPECT_GT(frames, 10) << "a piece a frame, not all at once";
    expectEverythingLoaded(w);
    for (irr::gui::IGUIImage* image : screenImages(w)) EXPECT_EQ(image->getImage(), nullptr) << "not before its screen";
    EXPECT_EQ(w.musicMarkImage->getRelativePosition().UpperLeftCorner, irr::core::position2di(312, 195));
    EXPECT_EQ(w.gameState, vc::GameState::Menu);
}

TEST_F(GameStartup, AChoiceMadeWhileTheMenuLoadsWaitsForEverything) {
    // Start and Scores: the first leads to play, the other to a screen with text.
    for (const std::uint8_t item : {std::uint8_t{0}, std::uint8_t{1}}) {
        SCOPED_TRACE(static_cast<int>(item));
        // Each round starts a fresh game in the same folder, so the second one finds the files the
        // first one wrote.
        vc::Game game(headless());
        ASSERT_TRUE(start(game));
        vc::World& w = game.world();
        for (int frame = 0; frame < 2; ++frame) {
            w.device->run();
            w.frameTime = 16;
            vc::runFrameSteps(w);
        }
        // The choice must fall in the middle of loading: 0 would mean not yet begun, -1 already
        // done.
        ASSERT_GT(w.nextLaterAsset, 0);
        w.fade = 127; // faded in, so keys count
        w.menuCursor = item;
        w.device->postEventFromUser(vc::keyEvent(vc::KeyX, true));
        w.device->run();
        // This single frame has to load all that is left as well as act on the key.
        vc::runFrameSteps(w);
        expectEverythingLoaded(w);
        EXPECT_TRUE(item == 0 ? w.menuLeaving : w.gameState == vc::GameState::Highscores);
        // Compared both ways: the picture must be there for Scores and must still be missing for
        // Start.
        EXPECT_EQ(w.statsImage->getImage() != nullptr, item == 1) << "the score table's picture comes with it";
    }
}
