// The generated pictures and fonts: present, the sizes the game's layout needs, loadable by the
// engine, see-through where other images must show, and the same bytes on every run.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TempDir.h"

using namespace irr;

namespace {

const std::string kResources = VELMOR_GAME_DIR "/resources/";

// The name is a borrowed pointer, so the string behind it must outlive the entry.
struct Expected {
    const char* name;
    u32 width;
    u32 height;
};

const std::vector<Expected> kPictures = {
    {"corvane_logo.jpg", 640, 480},  {"intro_screen.PNG", 640, 480}, {"stats_screen.png", 640, 480},
    {"settings.png", 640, 480},      {"game_finished.png", 640, 480}, {"menu01.png", 318, 116},
    {"menu02.png", 140, 40},         {"menu03.png", 90, 30},          {"stage1.png", 394, 130},
    {"stage2.png", 414, 140},        {"stage3.png", 412, 138},        {"stage4.png", 414, 140},
    {"stage5.png", 408, 130},        {"stageend.png", 640, 128},      {"paused.png", 478, 176},
    {"weapon.PNG", 70, 70},          {"weapon_powerup.PNG", 70, 70},  {"fire.png", 64, 64},
    {"fire_orange.png", 64, 64},     {"fire_green.png", 64, 64},      {"fire_purple.png", 64, 64},
    {"fire_red.png", 64, 64},        {"skybox_wtf.jpg", 512, 512},    {"game_won.png", 640, 480},
    {"victory.png", 640, 480},       {"credits.png", 640, 760},
};

std::vector<Expected> allPictures() {
    std::vector<Expected> all = kPictures;
    // Static because the returned entries keep pointers into these strings after the function
    // returns. The list is filled completely before the first c_str() is taken and never grows
    // again, so no reallocation can leave those pointers dangling.
    static std::vector<std::string> names;
    if (names.empty())
        for (int n = 1; n <= 5; ++n)
            for (const char* face : {"skybox_floor", "skybox_right", "skybox_left", "skybox_mid"})
                names.push_back(std::string(face) + std::to_string(n) + ".jpg");
    for (const std::string& n : names) all.push_back({n.c_str(), 512, 512});
    return all;
}

// Gives each test its own engine device on the null driver, which decodes images and fonts without
// opening a window.
class NullDevice : public ::testing::Test {
protected:
    void SetUp() override {
        device = createDevice(video::EDT_NULL, core::dimension2d<u32>(640, 480));
        ASSERT_NE(device, nullptr);
        driver = device->getVideoDriver();
    }
    void TearDown() override {
        // TearDown also runs when the assertion in SetUp has failed, so the device can be null
        // here.
        if (device) device->drop();
    }
    // The caller owns the returned image and must drop it; a picture that can't be loaded gives
    // null.
    video::IImage* load(const std::string& name) { return driver->createImageFromFile((kResources + name).c_str()); }

    IrrlichtDevice* device = nullptr;
    video::IVideoDriver* driver = nullptr;
};

TEST_F(NullDevice, EveryPictureLoadsWithTheSizeTheLayoutNeeds) {
    for (const Expected& e : allPictures()) {
        SCOPED_TRACE(e.name);
        // Checked apart from loading, so that a missing file and an undecodable one fail at
        // different lines.
        ASSERT_TRUE(std::filesystem::exists(kResources + e.name));
        video::IImage* img = load(e.name);
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->getDimension().Width, e.width);
        EXPECT_EQ(img->getDimension().Height, e.height);
        img->drop();
        // The texture belongs to the driver's cache, so unlike the image above it is not dropped.
        video::ITexture* tex = driver->getTexture((kResources + e.name).c_str());
        EXPECT_NE(tex, nullptr);
    }
}

TEST_F(NullDevice, FontsHaveEveryPrintableCharacterAndSensibleSizes) {
    gui::IGUIEnvironment* gui = device->getGUIEnvironment();
    const struct {
        const char* name;
        // Inclusive pixel limits for the sample text "Score:123", not for a single character.
        u32 minHeight, maxHeight, minWidth, maxWidth;
    } fonts[] = {{"font.png", 14, 17, 50, 90}, {"font2.PNG", 26, 32, 100, 170}};
    for (const auto& f : fonts) {
        SCOPED_TRACE(f.name);
        auto* font = static_cast<gui::IGUIFontBitmap*>(gui->getFont((kResources + f.name).c_str()));
        ASSERT_NE(font, nullptr);
        // The cast above is unchecked, so the type has to be confirmed before the sprite bank and
        // other bitmap-font members are used.
        ASSERT_EQ(font->getType(), gui::EGFT_BITMAP);
        // One sprite for each code from 32 to 126: 126 - 32 + 1 = 95.
        ASSERT_EQ(font->getSpriteBank()->getSprites().size(), 95u);
        const core::dimension2d<u32> d = font->getDimension(L"Score:123");
        EXPECT_GE(d.Height, f.minHeight);
        EXPECT_LE(d.Height, f.maxHeight);
        EXPECT_GE(d.Width, f.minWidth);
        EXPECT_LE(d.Width, f.maxWidth);
        for (wchar_t ch = 32; ch <= 126; ++ch) {
            const wchar_t text[2] = {ch, 0};
            // Sprites must follow character order from the space: 'A' is code 65, so it must be
            // sprite 33. A missing or extra glyph would shift the ones after it.
            EXPECT_EQ(font->getSpriteNoFromChar(text), ch - 32) << "character " << static_cast<int>(ch);
            EXPECT_GT(font->getDimension(text).Width, 0u);
        }
        // Digits share one width, so scores do not jitter as they count up.
        EXPECT_EQ(font->getDimension(L"0").Width, font->getDimension(L"8").Width);
    }
}

// Adds the measured text width to the label's left edge and requires the end to fall short of the
// next column. The statistics limit of 516 keeps a gap before the values at 520.
TEST_F(NullDevice, ScoreScreenLabelsFitBeforeTheirValueColumns) {
    gui::IGUIFont* font = device->getGUIEnvironment()->getFont((kResources + "font.png").c_str());
    ASSERT_NE(font, nullptr);
    // Statistics labels at x 350, values at x 520; local names at 350, scores at 500.
    EXPECT_LT(350 + static_cast<int>(font->getDimension(L"- Enemy ships destroyed:").Width), 516);
    EXPECT_LT(350 + static_cast<int>(font->getDimension(L"5- Name: abcdefghijkl").Width), 500);
}

// Alpha of one pixel of a picture.
u32 alphaAt(video::IImage* img, u32 x, u32 y) { return img->getPixel(x, y).getAlpha(); }

TEST_F(NullDevice, MenuItemsAreSeeThroughWhereTheHighlightSits) {
    video::IImage* menu = load("menu01.png");
    ASSERT_NE(menu, nullptr);
    // Item corners in screen coordinates. Subtracting 161 and 325 turns them into picture
    // coordinates: the first item (170, 338) becomes (9, 13), so its first sample is at (14, 33).
    const int itemX[4] = {170, 329, 170, 329}, itemY[4] = {338, 338, 388, 388};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const u32 x = itemX[i] - 161, y = itemY[i] - 325;
        // Inside the frame, left of the centred label.
        EXPECT_EQ(alphaAt(menu, x + 5, y + 20), 0u);
        EXPECT_EQ(alphaAt(menu, x + 134, y + 8), 0u);
        // The frame itself is drawn.
        EXPECT_GT(alphaAt(menu, x, y + 20), 200u);
    }
    menu->drop();
}

TEST_F(NullDevice, SettingsAreSeeThroughWhereHighlightAndMarksSit) {
    video::IImage* s = load("settings.png");
    ASSERT_NE(s, nullptr);
    // Hole rectangles in picture coordinates. Their sizes are those of menu02.png (140 by 40) and
    // menu03.png (90 by 30), so resizing either picture means changing these too.
    const struct {
        u32 x, y, w, h;
    } holes[] = {{132, 198, 140, 40}, {132, 245, 140, 40}, {248, 340, 140, 40}, {312, 195, 90, 30},
                 {422, 195, 90, 30},  {312, 242, 90, 30},  {422, 242, 90, 30}};
    for (const auto& h : holes) {
        // Packs the corner into one number to identify the hole: x 132, y 198 reads as 132198.
        SCOPED_TRACE(h.x * 1000 + h.y);
        // Two points just inside the hole must be fully clear, and the left edge must be drawn.
        // For the first hole these are (136, 218), (267, 202) and (132, 218), which pins the
        // hole's position as well as its transparency.
        EXPECT_EQ(alphaAt(s, h.x + 4, h.y + h.h / 2), 0u);
        EXPECT_EQ(alphaAt(s, h.x + h.w - 5, h.y + 4), 0u);
        EXPECT_GT(alphaAt(s, h.x, h.y + h.h / 2), 200u);
    }
    // Elsewhere the logo is dimmed, lightly around its title and strongly behind the rows.
    EXPECT_GT(alphaAt(s, 20, 20), 50u);
    // An upper limit as well, since a fully opaque pixel would hide what lies beneath instead of
    // dimming it.
    EXPECT_LT(alphaAt(s, 20, 20), 255u);
    EXPECT_GT(alphaAt(s, 20, 300), 150u);
    s->drop();
}

TEST_F(NullDevice, NameEntryCellsLieOnTheHighlightRectangles) {
    // After a lost game and after a won one.
    for (const char* picture : {"game_finished.png", "game_won.png"}) {
        SCOPED_TRACE(picture);
        video::IImage* g = load(picture);
        ASSERT_NE(g, nullptr);
        // Sum of the three channels, 0 to 765, so the margin of 60 used below averages 20 per
        // channel.
        auto brightness = [&](int x, int y) {
            const video::SColor c = g->getPixel(x, y);
            return c.getRed() + c.getGreen() + c.getBlue();
        };
        for (int cell = 0; cell < 40; ++cell) {
            SCOPED_TRACE(cell);
            // Forty cells in four rows of ten, numbered row by row: cell 23 is row 2, column 3.
            const int row = cell / 10, col = cell % 10;
            // Left edges step by 47 but right edges by 48, so cells widen to the right: column 0
            // spans 62 to 102, column 8 spans 438 to 486. The last column is shifted 15 further,
            // and the last cell is 10 wider, spanning 500 to 559.
            const int x1 = 62 + 47 * col + (col == 9 ? 15 : 0), y1 = 272 + 47 * row;
            const int x2 = 102 + 48 * col + (col == 9 ? 15 : 0) + (cell == 39 ? 10 : 0), y2 = 312 + 47 * row;
            const int midY = (y1 + y2) / 2;
            // The frame line is the rectangle's own border: brighter than the cell just inside it.
            EXPECT_GT(brightness(x1, midY), brightness(x1 + 3, midY) + 60);
            // x2 is exclusive, so the border's last pixel column is x2 - 1.
            EXPECT_GT(brightness(x2 - 1, midY), brightness(x2 - 4, midY) + 60);
            EXPECT_GT(brightness((x1 + x2) / 2 - 12, y1), brightness((x1 + x2) / 2 - 12, y1 + 3) + 60);
        }
        g->drop();
    }
}

TEST_F(NullDevice, FlameSpritesFadeToNothingAtTheRim) {
    for (const char* name : {"fire.png", "fire_orange.png", "fire_green.png", "fire_purple.png", "fire_red.png"}) {
        SCOPED_TRACE(name);
        video::IImage* img = load(name);
        ASSERT_NE(img, nullptr);
        EXPECT_GT(alphaAt(img, 32, 32), 200u);
        EXPECT_EQ(alphaAt(img, 0, 0), 0u);
        // The middle of the left side lies nearer the centre than the corner does, so it catches a
        // round glow that is cut off by the picture's edge while its corners are still clear.
        EXPECT_EQ(alphaAt(img, 0, 32), 0u);
        img->drop();
    }
}

// The bright nebula of one stage's sky, over the four faces it owns: the mean hue (degrees) of its
// coloured light and the share of the faces it covers. Bright and saturated pixels only, so the
// dark base and the white stars do not count; each pixel's hue weighs with its chroma.
struct NebulaHue {
    // From 0 up to but not including 360, with red at 0, green at 120 and blue at 240.
    double degrees = 0;
    double coverage = 0;
};

// Averages hues as vectors, because they wrap around: 350 and 10 degrees must average to 0, not
// 180. Each counted pixel adds an arrow in its hue's direction, as long as its chroma, and the
// direction of the sum is the mean.
NebulaHue brightNebulaHue(video::IVideoDriver* driver, int stage) {
    double sumX = 0, sumY = 0;
    std::size_t bright = 0, total = 0;
    for (const char* face : {"skybox_mid", "skybox_right", "skybox_left", "skybox_floor"}) {
        const std::string name = std::string(face) + std::to_string(stage) + ".jpg";
        video::IImage* img = driver->createImageFromFile((kResources + name).c_str());
        // An ASSERT can't be used in a function that returns a value, so a missing face is
        // reported here and then skipped.
        EXPECT_NE(img, nullptr) << name;
        if (!img) continue;
        const core::dimension2d<u32> size = img->getDimension();
        for (u32 y = 0; y < size.Height; ++y)
            for (u32 x = 0; x < size.Width; ++x) {
                const video::SColor c = img->getPixel(x, y);
                const double r = c.getRed(), g = c.getGreen(), b = c.getBlue();
                const double hi = std::max({r, g, b}), lo = std::min({r, g, b}), chroma = hi - lo;
                ++total;
                // With a brightest channel of 100, a chroma of 50 counts and one of 30 doesn't.
                // Passing both limits also means chroma is above zero, so the divisions below are
                // defined.
                if (hi < 48.0 || chroma < 0.4 * hi) continue;
                ++bright;
                double h = 0; // in sixths of the colour wheel
                // For (200, 50, 100) chroma is 150 and h is (50 - 100) / 150, a third below zero,
                // which is -20 degrees.
                if (hi == r) h = (g - b) / chroma;
                else if (hi == g) h = 2.0 + (b - r) / chroma;
                else h = 4.0 + (r - g) / chroma;
                const double angle = h * 3.14159265358979 / 3.0;
                sumX += chroma * std::cos(angle);
                sumY += chroma * std::sin(angle);
            }
        img->drop();
    }
    NebulaHue out;
    // atan2 gives -180 to 180; adding 360 and taking the remainder turns -20 into 340. With no
    // bright pixels the result is 0 degrees, so the hue means something only together with the
    // coverage.
    out.degrees = std::fmod(std::atan2(sumY, sumX) * 180.0 / 3.14159265358979 + 360.0, 360.0);
    out.coverage = total ? static_cast<double>(bright) / static_cast<double>(total) : 0.0;
    return out;
}

// Crossing into a new stage shows a new place: every two stages' nebulae lie far apart on the
// colour wheel, and each sky has enough bright nebula for its colour to read.
TEST_F(NullDevice, StageNebulaeDifferInHue) {
    std::vector<NebulaHue> hues;
    for (int stage = 1; stage <= 5; ++stage) {
        hues.push_back(brightNebulaHue(driver, stage));
        // Stores the measured values in the test report, where they can be read even when the test
        // passes.
        RecordProperty("stage" + std::to_string(stage) + "_nebula_hue", std::to_string(hues.back().degrees));
        RecordProperty("stage" + std::to_string(stage) + "_nebula_coverage", std::to_string(hues.back().coverage));
        EXPECT_GT(hues.back().coverage, 0.01) << "stage " << stage;
    }
    for (std::size_t a = 0; a < hues.size(); ++a)
        for (std::size_t b = a + 1; b < hues.size(); ++b) {
            SCOPED_TRACE("stages " + std::to_string(a + 1) + " and " + std::to_string(b + 1));
            const double apart = std::fabs(hues[a].degrees - hues[b].degrees);
            // Takes the shorter way round the wheel: hues of 350 and 20 differ by 330 but lie only
            // 30 apart, which fails. Five evenly spread hues would be 72 apart, so 45 leaves some
            // room.
            EXPECT_GE(std::min(apart, 360.0 - apart), 45.0);
        }
}

std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // Directory order is unspecified, so the names are sorted to make two listings comparable.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ImageGenerator, TwoRunsWriteTheSameBytes) {
    const std::string generator = VELMOR_BINARY_DIR "/tools/assetgen/images/velmor-assetgen-images";
    vctest::TempDir first, second;
    ASSERT_EQ(std::system(("\"" + generator + "\" \"" + first.path() + "\"").c_str()), 0);
    ASSERT_EQ(std::system(("\"" + generator + "\" \"" + second.path() + "\"").c_str()), 0);
    const std::vector<std::string> names = filesIn(first.path());
    // Must hold before the loop, which opens every name from the first folder in the second one
    // too.
    ASSERT_EQ(names, filesIn(second.path()));
    // An exact count, so adding or removing a generated file means changing it here.
    EXPECT_EQ(names.size(), 48u);
    for (const std::string& n : names) {
        SCOPED_TRACE(n);
        const std::string a = vctest::readFileBytes(first.file(n));
        // Two empty files would compare equal, so emptiness is ruled out first.
        EXPECT_FALSE(a.empty());
        EXPECT_TRUE(a == vctest::readFileBytes(second.file(n)));
        // And the build's own copy is the same picture.
        EXPECT_TRUE(a == vctest::readFileBytes(kResources + n));
    }
}

TEST(ImageGenerator, RefusesAMissingOutputArgument) {
    const std::string generator = VELMOR_BINARY_DIR "/tools/assetgen/images/velmor-assetgen-images";
    // The redirection keeps the generator's error text out of the test output; only the exit
    // status is judged.
    EXPECT_NE(std::system(("\"" + generator + "\" 2>/dev/null").c_str()), 0);
}

} // namespace
