// The screen-sized pictures, the stage banners and the bosses' meshes are held only while their
// screen or stage can show them; everything else the menu's frames loaded stays for good.
#include "StageFlowFixture.h"

#include "persist/GameOverScreen.h"
#include "shell/MyEventReceiver.h"
#include "stage/PlayFrame.h"
#include "stage/PlayerShip.h"
#include "stage/StageStart.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace {

// The files that come and go, pictures and meshes, by the end of their paths.
const char* const comingAndGoing[] = {
    "corvane_logo.jpg", "stats_screen.png", "settings.png",    "game_finished.png", "stage1.png",
    "stage2.png",       "stage3.png",       "stage4.png",      "stage5.png",        "battleship.png",
    "destroyer.png",    "station.png",      "battleship.b3d",  "Destroyer.b3d",     "station.b3d",
    "stationC1.b3d",    "stationC2.b3d",
};

// The length is tested first because the subtraction is unsigned and would wrap for a path shorter
// than the ending. The comparison respects case, as the listed names do.
bool endsWith(const std::string& path, const std::string& end) {
    return path.size() >= end.size() && path.compare(path.size() - end.size(), end.size(), end) == 0;
}

// Looks for each listed file among the driver's textures and in the mesh cache. Files outside the
// list are ignored, so assets that stay loaded never disturb the exact comparisons in the tests.
std::set<std::string> held(vc::World& w) {
    std::set<std::string> found;
    for (const char* file : comingAndGoing) {
        for (irr::u32 i = 0; i < w.driver->getTextureCount(); ++i)
            if (endsWith(w.driver->getTextureByIndex(i)->getName().getPath().c_str(), file)) found.insert(file);
        irr::scene::IMeshCache* cache = w.smgr->getMeshCache();
        for (irr::u32 i = 0; i < cache->getMeshCount(); ++i)
            if (endsWith(cache->getMeshName(i).getPath().c_str(), file)) found.insert(file);
    }
    return found;
}

class HeldAssets : public ::testing::Test {
protected:
    vctest::HeadlessGame game{vctest::GameStart{}};
    vc::World& w = game.world();

    // Runs 16 ms frames until the condition holds, testing it before each one. The limit turns a
    // state that never comes into a failure instead of an endless loop. A failed ASSERT leaves
    // only this helper, so the calling test carries on.
    void framesUntil(const std::function<bool()>& done, int limit = 2000) {
        for (int i = 0; i < limit && !done(); ++i) game.frame(16);
        ASSERT_TRUE(done());
    }
    // Waits until the menu is fully faded in and not already on its way out, then puts the cursor
    // on the item and presses X. The last frame is what lets the game act on the key.
    void choose(std::uint8_t item) {
        framesUntil([&] { return w.gameState == vc::GameState::Menu && w.fade >= vc::fadeFull && !w.menuLeaving; });
        w.menuCursor = item;
        game.tap(vc::KeyX);
        game.frame(16);
    }
    // Stage by stage, each left the way play leaves it: cleared, faded to black, advanced.
    void nextStage() {
        // Both values are set by hand, so the next play frame moves on to the following stage
        // without the current one being played.
        w.stageAdvance = true;
        w.fade = vc::fadeFull;
        game.playFrame(16);
    }
};

// Walks through the screens and all stages, comparing the exact set of held files each time, so a
// file kept too long fails just as a missing one does.
TEST_F(HeldAssets, EachScreenAndStageHoldsOnlyItsOwn) {
    using Held = std::set<std::string>;
    EXPECT_EQ(held(w), Held{"corvane_logo.jpg"}) << "the menu";
    choose(1);
    EXPECT_EQ(held(w), (Held{"corvane_logo.jpg", "stats_screen.png"})) << "the score table";
    game.tap(vc::KeyX);
    game.frame(16);
    EXPECT_EQ(held(w), Held{"corvane_logo.jpg"}) << "back in the menu";
    choose(2);
    EXPECT_EQ(held(w), (Held{"corvane_logo.jpg", "settings.png"})) << "the settings";
    w.settingsCursor = 2;
    game.tap(vc::KeyX);
    game.frame(16);
    EXPECT_EQ(held(w), Held{"corvane_logo.jpg"}) << "back in the menu";

    std::size_t texturesInMenu = 0, meshesInMenu = 0;
    // Two whole games are played because the second one shows whether the first left anything
    // loaded.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("game " + std::to_string(run));
        choose(0);
        // Waits for the fade to drop below full, when the first stage begins to show.
        framesUntil([&] { return w.gameState == vc::GameState::Play && w.stage == 1 && w.fade < vc::fadeFull; });
        // Indexed by stage - 1. Stages 2 and 4 hold just their banner, and the menu's logo is
        // absent from every row.
        const Held stages[vc::stageCount] = {
            {"stage1.png", "battleship.png", "battleship.b3d"},
            {"stage2.png"},
            {"stage3.png", "destroyer.png", "Destroyer.b3d"},
            {"stage4.png"},
            {"stage5.png", "station.png", "station.b3d", "stationC1.b3d", "stationC2.b3d"},
        };
        for (int stage = 1; stage <= vc::stageCount; ++stage) {
            if (stage > 1) nextStage();
            ASSERT_EQ(w.stage, stage);
            EXPECT_EQ(held(w), stages[stage - 1]) << "stage " << stage;
        }
        vc::endGame(w);
        EXPECT_EQ(held(w), Held{"game_finished.png"}) << "the name entry";
        game.frame(16);
        if (!w.playerName[0]) w.playerName[0] = 'a';
        // With a letter in the name and the cursor on okCell, one press of X closes the name entry
        // and returns to the menu.
        w.nameCursor = vc::okCell;
        game.tap(vc::KeyX);
        game.frame(16);
        ASSERT_EQ(w.gameState, vc::GameState::Menu);
        EXPECT_EQ(held(w), Held{"corvane_logo.jpg"}) << "the menu again";
        // A game leaves nothing behind for the next one.
        if (run == 1) {
            // The first game may load assets that stay for good, so the counts are taken after it.
            // Comparing totals also catches leftovers that are not in the list of files above.
            texturesInMenu = w.driver->getTextureCount();
            meshesInMenu = w.smgr->getMeshCache()->getMeshCount();
        } else {
            EXPECT_EQ(w.driver->getTextureCount(), texturesInMenu);
            EXPECT_EQ(w.smgr->getMeshCache()->getMeshCount(), meshesInMenu);
        }
    }
}

TEST_F(HeldAssets, ABossGivenItsMeshDrawsItUnlitAndGivesItBackWhole) {
    choose(0);
    framesUntil([&] { return w.gameState == vc::GameState::Play && w.fade < vc::fadeFull; });
    irr::scene::IAnimatedMeshSceneNode* boss = w.battleship;
    // Looks only in the cache and loads nothing, so a null result means the mesh is not held.
    irr::scene::IAnimatedMesh* mesh = w.smgr->getMeshCache()->getMeshByName("resources/battleship/battleship.b3d");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(boss->getMesh(), mesh);
    // The node has its own material for each mesh buffer. Lighting is switched off there, while
    // texture 0 must still be the one the mesh came with.
    ASSERT_EQ(boss->getMaterialCount(), mesh->getMesh(0)->getMeshBufferCount());
    for (irr::u32 i = 0; i < boss->getMaterialCount(); ++i) {
        EXPECT_FALSE(boss->getMaterial(i).Lighting);
        EXPECT_TRUE(boss->getMaterial(i).NormalizeNormals);
        EXPECT_EQ(boss->getMaterial(i).getTexture(0), mesh->getMesh(0)->getMeshBuffer(i)->getMaterial().getTexture(0));
    }
    EXPECT_EQ(boss->getScale(), irr::core::vector3df(vc::shipScale, vc::shipScale, vc::shipScale));
    // Stage 2 has no boss. The node itself lives on without a mesh, so boss can still be read, but
    // the mesh pointer must not be used from here on.
    nextStage();
    EXPECT_EQ(boss->getMaterialCount(), 0u) << "the node shows nothing";
    EXPECT_EQ(w.smgr->getMeshCache()->getMeshByName("resources/battleship/battleship.b3d"), nullptr);
}

} // namespace
