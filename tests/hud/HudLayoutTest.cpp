/*
 * Checks where the HUD's bars, pictures and score land by reading the shape list that
 * vc::layoutHud fills from a World, not by looking at pixels. The fixture puts a headless game's
 * world into a plain state; a test then changes a few fields, calls layOut and searches the list
 * by kind, place and colour. One layout object serves repeated layOut calls in a test, so a later
 * call must also drop the shapes of the one before. Positions are screen pixels, so moving or
 * recolouring a bar means new numbers here.
 */
#include "HeadlessGame.h"

#include "screens/Hud.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using irr::video::SColor;
using Kind = vc::HudShape::Kind;

const SColor white(255, 255, 255, 255);

struct Row {
    int y, fromX, toX;
    SColor colour;
};

class HudTest : public ::testing::Test {
protected:
    // A full hull with its trail caught up, and no charge, power-up or boss, so a test that wants
    // one of those has to switch it on itself.
    void SetUp() override {
        w.fade = 0;
        w.health = 100;
        w.healthShown = 100;
        w.powerCharge = 0;
        w.powerTime = 0;
        w.bossPhase = 0;
        w.score = 0;
    }
    void layOut() { vc::layoutHud(w, layout); }

    // Picks shapes by their upper left corner alone, bounds included; where a shape ends plays no
    // part, so a line may run out of the area and still be found. The result keeps the layout's
    // order, which the index checks in the tests rely on.
    std::vector<vc::HudShape> shapes(Kind kind, int left, int top, int right, int bottom) const {
        std::vector<vc::HudShape> found;
        for (int i = 0; i < layout.count; ++i) {
            const vc::HudShape& s = layout.shapes[i];
            const auto& a = s.area;
            if (s.kind == kind && a.UpperLeftCorner.X >= left && a.UpperLeftCorner.Y >= top &&
                a.UpperLeftCorner.X <= right && a.UpperLeftCorner.Y <= bottom)
                found.push_back(s);
        }
        return found;
    }
    // The horizontal gradient lines starting in a bar's area, in drawing order.
    std::vector<Row> rows(int left, int top, int right, int bottom) const {
        // Callers pass the frame's area shrunk by a pixel, such as 437,5 to 635,19 for the frame
        // 436,4 to 636,20. That keeps the frame's sides out even when they are faded, since a half
        // transparent white is not equal to `white`.
        std::vector<Row> found;
        for (const vc::HudShape& s : shapes(Kind::Line, left, top, right, bottom)) {
            const auto& a = s.area;
            if (a.UpperLeftCorner.Y == a.LowerRightCorner.Y && a.UpperLeftCorner.X != a.LowerRightCorner.X &&
                s.colour != white && s.colour.getAlpha() != 0)
                found.push_back(Row{a.UpperLeftCorner.Y, a.UpperLeftCorner.X, a.LowerRightCorner.X, s.colour});
        }
        return found;
    }
    // The right side starts at (right, top) and the bottom side at (left, bottom), so they are
    // found only because shapes() includes its bounds.
    void expectFrame(int left, int top, int right, int bottom, SColor colour) const {
        const std::vector<vc::HudShape> lines = shapes(Kind::Line, left, top, right, bottom);
        auto has = [&](int x1, int y1, int x2, int y2) {
            for (const vc::HudShape& s : lines)
                if (s.area == irr::core::recti(x1, y1, x2, y2) && s.colour == colour) return true;
            return false;
        };
        EXPECT_TRUE(has(left, top, left, bottom));
        EXPECT_TRUE(has(left, top, right, top));
        EXPECT_TRUE(has(right, top, right, bottom));
        EXPECT_TRUE(has(left, bottom, right, bottom));
    }
    // The search area is the single point x1,y1: a fill that starts one pixel off counts as
    // missing.
    void expectFill(int x1, int y1, int x2, int y2, SColor colour) const {
        bool found = false;
        for (const vc::HudShape& s : shapes(Kind::Fill, x1, y1, x1, y1))
            found = found || (s.area == irr::core::recti(x1, y1, x2, y2) && s.colour == colour);
        EXPECT_TRUE(found) << "fill (" << x1 << "," << y1 << ")-(" << x2 << "," << y2 << ")";
    }

    vctest::HeadlessGame game;
    // Bound from `game`, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    vc::World& w = game.world();
    vc::HudLayout layout;
};

TEST_F(HudTest, FullHullBarIsTheRedGradientInsideItsFrame) {
    layOut();
    ASSERT_TRUE(layout.visible);
    expectFill(3, 3, 74, 74, white); // the weapon picture's backing
    expectFrame(76, 4, 235, 20, white);
    expectFill(78, 6, 234, 19, white);
    const std::vector<Row> lines = rows(77, 5, 234, 19);
    ASSERT_EQ(lines.size(), 22u) << "a trailing and a bright line per row";
    const SColor firstRows[] = {SColor(255, 215, 42, 44), SColor(200, 255, 179, 204), SColor(200, 255, 124, 136)};
    for (int row = 0; row < 11; ++row) {
        EXPECT_EQ(lines[row].y, 7 + row);
        EXPECT_EQ(lines[11 + row].y, 7 + row);
        EXPECT_EQ(lines[row].fromX, 79);
        EXPECT_EQ(lines[row].toX, 232);
        EXPECT_EQ(lines[11 + row].toX, 232);
        EXPECT_EQ(lines[11 + row].colour.getAlpha(), 255u);
    }
    for (int row = 0; row < 3; ++row) EXPECT_EQ(lines[row].colour, firstRows[row]);
    EXPECT_EQ(lines[10].colour, SColor(200, 135, 0, 0));
    EXPECT_EQ(lines[21].colour, SColor(255, 135, 0, 0));
}

TEST_F(HudTest, DamageTrailsPaleBehindTheHullAndAnEmptyHullDrawsOnlyTheFrame) {
    w.health = 40;
    w.healthShown = 70;
    layOut();
    const std::vector<Row> lines = rows(77, 5, 234, 19);
    ASSERT_EQ(lines.size(), 22u);
    EXPECT_EQ(lines[5].toX, 185) << "pale part to 76 + 109";
    EXPECT_EQ(lines[16].toX, 138) << "bright part to 76 + 62";
    expectFill(78, 6, 187, 19, white);

    // healthShown is still 70 here: an empty hull removes the trail and the backing at once,
    // without waiting for the trail to run down.
    w.health = 0;
    layOut();
    EXPECT_TRUE(rows(77, 5, 234, 19).empty());
    EXPECT_TRUE(shapes(Kind::Fill, 77, 5, 234, 19).empty());
    expectFrame(76, 4, 235, 20, white);
}

// Laying out writes to the world: a charge of 130 is stored back as 100, so the bar ends at 232
// like a full hull. This bar has no trail, hence 11 lines and not 22.
TEST_F(HudTest, ChargeBarIsClampedAndStoredAtAHundred) {
    w.powerCharge = 130;
    layOut();
    EXPECT_EQ(w.powerCharge, 100);
    expectFrame(76, 23, 235, 39, white);
    expectFill(78, 25, 234, 38, white);
    const std::vector<Row> lines = rows(77, 24, 234, 38);
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0].y, 26);
    EXPECT_EQ(lines[0].toX, 232);
    EXPECT_EQ(lines[0].colour, SColor(255, 115, 42, 214));
    EXPECT_EQ(lines[10].colour, SColor(255, 59, 0, 135));

    w.powerCharge = 0;
    layOut();
    EXPECT_TRUE(rows(77, 24, 234, 38).empty());
}

// The pictures are compared by pointer, so the two textures must be different objects even though
// they share one image.
TEST_F(HudTest, PowerBarAndWeaponPictureFollowPowerTime) {
    // Distinct textures stand in for the two weapon pictures.
    irr::video::IImage* image = w.driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2du(2, 2));
    w.weaponTexture = w.driver->addTexture("hud-test-weapon", image);
    w.weaponPowerupTexture = w.driver->addTexture("hud-test-weapon-powerup", image);
    image->drop();

    w.powerTime = 100;
    layOut();
    EXPECT_EQ(layout.weaponPicture, w.weaponPowerupTexture);
    expectFrame(3, 75, 73, 87, white);
    expectFill(5, 77, 73, 86, white);
    const std::vector<Row> lines = rows(4, 76, 72, 86);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].y, 78);
    EXPECT_EQ(lines[0].fromX, 6);
    EXPECT_EQ(lines[0].toX, 71);
    EXPECT_EQ(lines[0].colour, SColor(255, 186, 217, 86));
    EXPECT_EQ(lines[6].colour, SColor(255, 100, 147, 0));

    w.powerTime = 0;
    layOut();
    EXPECT_EQ(layout.weaponPicture, w.weaponTexture);
    // With no power time the frame goes too, unlike the hull's and the boss's, which stay around
    // an empty bar.
    EXPECT_TRUE(shapes(Kind::Line, 0, 75, 80, 90).empty());

    // drawHud takes only the world and does its own layout; this checks that the chosen picture
    // reaches the GUI image.
    vc::drawHud(w);
    EXPECT_EQ(w.weaponImage->getImage(), w.weaponTexture);
}

// Points are cut, not rounded: 12.75 shows as 12. The text is wrapped in a std::wstring so that
// characters are compared and not pointers.
TEST_F(HudTest, ScoreShowsTheWholePointsRightAfterTheLabel) {
    struct Case {
        double score;
        const wchar_t* text;
    };
    for (const Case c : {Case{12.75, L"Score:12"}, Case{0, L"Score:0"}, Case{1234567, L"Score:1234567"}}) {
        w.score = c.score;
        layOut();
        EXPECT_EQ(std::wstring(layout.scoreText), c.text);
    }
    EXPECT_EQ(layout.scoreAt, irr::core::position2di(80, 44));
}

// The right end stays at 633 and the left end moves, 1.94 pixels per point: 100 starts at 439, 50
// at 536. At 0.5 the length is 0.97 and the start, 632.03, is cut to 632, so a nearly dead boss
// keeps a sliver one pixel long. The backing starts one pixel further left.
TEST_F(HudTest, BossBarIsAnchoredRightAndFadesWithTheBar) {
    struct Case {
        double bossHealth;
        int fillFrom;
        int linesFrom;
    };
    w.bossPhase = 2;
    w.bossBarFade = 128;
    for (const Case c : {Case{100, 438, 439}, Case{0.5, 631, 632}, Case{50, 535, 536}}) {
        SCOPED_TRACE(c.bossHealth);
        w.bossHealth = c.bossHealth;
        layOut();
        const SColor faded(128, 255, 255, 255);
        expectFrame(436, 4, 636, 20, faded);
        expectFill(c.fillFrom, 6, 635, 19, faded);
        const std::vector<Row> lines = rows(437, 5, 635, 19);
        ASSERT_EQ(lines.size(), 11u);
        EXPECT_EQ(lines[0].fromX, c.linesFrom);
        EXPECT_EQ(lines[0].toX, 633);
        EXPECT_EQ(lines[0].colour, SColor(128, 215, 42, 44));
    }
    w.bossHealth = 0;
    layOut();
    EXPECT_TRUE(shapes(Kind::Fill, 437, 5, 640, 19).empty());
    expectFrame(436, 4, 636, 20, SColor(128, 255, 255, 255));

    // The fade is used as the alpha of the shapes. At 0 the frame is still laid out, just fully
    // transparent.
    w.bossBarFade = 0;
    layOut();
    expectFrame(436, 4, 636, 20, SColor(0, 255, 255, 255));

    // The phase alone decides whether there is a boss bar: full health and full fade do not bring
    // it up in phase 0.
    w.bossPhase = 0;
    w.bossHealth = 100;
    w.bossBarFade = 255;
    layOut();
    EXPECT_TRUE(shapes(Kind::Line, 400, 0, 640, 30).empty());
}

// The limit is 127 itself, and fractions below it count: 126.9 already shows the HUD. While
// hidden, the layout stops before the charge is clamped, so 150 stays 150.
TEST_F(HudTest, NothingWhileTheScreenIsBlack) {
    w.fade = 127;
    w.powerCharge = 150;
    layOut();
    EXPECT_FALSE(layout.visible);
    EXPECT_EQ(layout.count, 0);
    EXPECT_EQ(w.powerCharge, 150);
    w.fade = 126.9;
    layOut();
    EXPECT_TRUE(layout.visible);
}

} // namespace
