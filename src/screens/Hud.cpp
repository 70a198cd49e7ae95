#include "screens/Hud.h"

#include "math/MathLib.h"

#include <algorithm>
#include <cmath>

namespace vc {

namespace {

using irr::core::recti;
using irr::video::SColor;

// Holds no alpha, so one row table can serve both solid and see-through bars; shade adds it.
struct Rgb {
    irr::u32 r, g, b;
};

// The bars are shaded top to bottom, one line per row.
constexpr int barRows = 11;
constexpr int powerRows = 7;
// Shared by the hull bar and the boss bar.
constexpr Rgb redRows[barRows] = {
    {215, 42, 44}, {255, 179, 204}, {255, 124, 136}, {255, 78, 80}, {255, 63, 63}, {255, 40, 40},
    {213, 11, 11}, {195, 0, 0},     {184, 0, 0},     {149, 0, 0},  {135, 0, 0},
};
constexpr Rgb purpleRows[barRows] = {
    {115, 42, 214}, {187, 179, 255}, {169, 124, 255}, {153, 78, 255}, {147, 63, 255}, {128, 40, 244},
    {99, 11, 213},  {85, 0, 195},    {80, 0, 184},    {65, 0, 149},   {59, 0, 135},
};
constexpr Rgb greenRows[powerRows] = {
    {186, 217, 86}, {241, 255, 152}, {199, 255, 74}, {183, 248, 47}, {146, 210, 8}, {127, 187, 0}, {100, 147, 0},
};

constexpr double fadedOut = 127;
constexpr double barPixelsPerPoint = 1.56; // 156 pixels at 100
constexpr double powerPixelsPerPoint = 0.66;
constexpr double bossPixelsPerPoint = 1.94;
constexpr irr::u32 trailingAlpha = 200;
const SColor white(255, 255, 255, 255);

SColor shade(const Rgb& rgb, irr::u32 alpha) { return SColor(alpha, rgb.r, rgb.g, rgb.b); }

// Appends to a layout it only refers to, so that layout must outlive it.
class Builder {
public:
    explicit Builder(HudLayout& out) : layout(out) {}

    void line(int x1, int y1, int x2, int y2, SColor colour) { add(HudShape::Kind::Line, x1, y1, x2, y2, colour); }
    void fill(int x1, int y1, int x2, int y2, SColor colour) { add(HudShape::Kind::Fill, x1, y1, x2, y2, colour); }
    // The four sides of a bar's frame.
    void frame(int left, int top, int right, int bottom, SColor colour) {
        line(left, top, left, bottom, colour);
        line(left, top, right, top, colour);
        line(right, top, right, bottom, colour);
        line(left, bottom, right, bottom, colour);
    }

private:
    void add(HudShape::Kind kind, int x1, int y1, int x2, int y2, SColor colour) {
        // When the list is full, further shapes are dropped instead of written past the array, so
        // count never exceeds capacity.
        if (layout.count >= HudLayout::capacity) return;
        layout.shapes[layout.count++] = HudShape{kind, recti(x1, y1, x2, y2), colour};
    }
    HudLayout& layout;
};

void hullBar(const World& world, Builder& draw) {
    draw.frame(76, 4, 235, 20, white);
    // The frame above stays even with no health left. Written as a negation, the test also stops
    // on NaN, which must not reach the casts to int.
    if (!(world.health > 0)) return;
    const int shown = static_cast<int>(world.healthShown * barPixelsPerPoint);
    const int now = static_cast<int>(world.health * barPixelsPerPoint);
    // Laid down first: the eleven coloured rows cover y 7 to 17 and leave a white rim around them.
    draw.fill(78, 6, 78 + shown, 19, white);
    // The damage just taken trails behind in paler red until the shown value catches up.
    for (int row = 1; row <= barRows; ++row)
        draw.line(79, 6 + row, 76 + shown, 6 + row, shade(redRows[row - 1], row == 1 ? 255 : trailingAlpha));
    // Painted over the trail, so only the part beyond the current health stays pale. With 80 shown
    // and a health of 60, the trail ends at x 200 (76 + 124) and the solid part at 169 (76 + 93).
    for (int row = 1; row <= barRows; ++row) draw.line(79, 6 + row, 76 + now, 6 + row, shade(redRows[row - 1], 255));
}

// Does not limit the width itself, so the charge must already be capped, as layoutHud does just
// before the call.
void chargeBar(const World& world, Builder& draw) {
    draw.frame(76, 23, 235, 39, white);
    if (world.powerCharge <= 0) return;
    const int charge = static_cast<int>(world.powerCharge * barPixelsPerPoint);
    draw.fill(78, 25, 78 + charge, 38, white);
    for (int row = 1; row <= barRows; ++row)
        draw.line(79, 25 + row, 76 + charge, 25 + row, shade(purpleRows[row - 1], 255));
}

// Also picks the weapon picture: the plain one without power time and with no bar, the power-up
// one while time remains.
void powerBar(const World& world, Builder& draw, HudLayout& layout) {
    if (!(world.powerTime > 0)) {
        layout.weaponPicture = world.weaponTexture;
        return;
    }
    layout.weaponPicture = world.weaponPowerupTexture;
    draw.line(3, 75, 73, 75, white);
    draw.line(3, 75, 3, 87, white);
    draw.line(3, 87, 73, 87, white);
    draw.line(73, 75, 73, 87, white);
    // Ends two pixels beyond the coloured rows to leave a white rim: at a powerTime of 40 the fill
    // runs to x 33 and the rows to 31.
    draw.fill(5, 77, static_cast<int>(world.powerTime * powerPixelsPerPoint + 7), 86, white);
    const int end = static_cast<int>(world.powerTime * powerPixelsPerPoint + 5);
    for (int row = 1; row <= powerRows; ++row) draw.line(6, 77 + row, end, 77 + row, shade(greenRows[row - 1], 255));
}

// Anchored at the right: the bar shrinks toward x 635 as the boss loses health.
void bossBar(const World& world, Builder& draw) {
    if (world.bossPhase == 0) return;
    // Kept within 0 to 255 before the cast, since a negative fade would wrap to a huge unsigned
    // alpha.
    const irr::u32 alpha = static_cast<irr::u32>(max(2, 0, min(2, 255, world.bossBarFade)));
    const SColor frameColour(alpha, 255, 255, 255);
    draw.frame(436, 4, 636, 20, frameColour);
    if (!(world.bossHealth > 0)) return;
    // The missing health in pixels, which moves the left edge: with 40 lost, the fill starts at x
    // 478 and the rows at 479, while the right ends stay put.
    const double lost = (fullBossHealth - world.bossHealth) * bossPixelsPerPoint;
    // The limit of 635 keeps the left edge from passing the right one.
    draw.fill(static_cast<int>(min(2, 635, lost + 438)), 6, 635, 19, frameColour);
    for (int row = 1; row <= barRows; ++row)
        draw.line(static_cast<int>(lost) + 439, 6 + row, 633, 6 + row, shade(redRows[row - 1], alpha));
}

// "Score:" and the whole points, written without the C library so no locale or buffer is involved.
void scoreText(double score, wchar_t (&text)[32]) {
    const wchar_t label[] = L"Score:";
    int n = 0;
    for (const wchar_t* c = label; *c; ++c) text[n++] = *c;
    double whole = std::trunc(score);
    // Tested after truncation, so -0.5 becomes zero and shows no minus sign, while -12.7 shows as
    // -12.
    const bool negative = whole < 0;
    if (negative) whole = -whole;
    // The negated test catches NaN as well. At most 19 digits remain, which with the six label
    // characters, a sign and the terminator take 27 of the 32 places.
    if (!(whole < 1e18)) whole = 1e18 - 1; // far past any reachable score; keeps the digits in the buffer
    unsigned long long value = static_cast<unsigned long long>(whole);
    wchar_t digits[20];
    int count = 0;
    // Yields the lowest digit first, so the copy below runs backwards: 407 is stored as 7, 0, 4.
    // The body runs at least once, which gives "0" for a score of zero.
    do {
        digits[count++] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    } while (value > 0);
    if (negative) text[n++] = L'-';
    while (count > 0) text[n++] = digits[--count];
    text[n] = 0;
}

// The layout pixels a one-pixel line covers, both ends included, as a rectangle to fill. The HUD's
// lines are all level or upright.
recti linePixels(const recti& line) {
    const int left = std::min(line.UpperLeftCorner.X, line.LowerRightCorner.X);
    const int right = std::max(line.UpperLeftCorner.X, line.LowerRightCorner.X);
    const int top = std::min(line.UpperLeftCorner.Y, line.LowerRightCorner.Y);
    const int bottom = std::max(line.UpperLeftCorner.Y, line.LowerRightCorner.Y);
    return recti(left, top, right + 1, bottom + 1);
}

} // namespace

void layoutHud(World& world, HudLayout& layout) {
    // Everything is reset before the fade test, so a layout used again holds nothing stale when
    // the HUD is hidden.
    layout.count = 0;
    layout.visible = false;
    layout.weaponPicture = nullptr;
    layout.scoreText[0] = 0;
    layout.shapesBeforeScore = 0;
    if (world.fade >= fadedOut) return;
    layout.visible = true;
    Builder draw(layout);
    draw.fill(3, 3, 74, 74, white); // backing of the weapon picture, drawn over it by the GUI pass
    hullBar(world, draw);
    // Written back to the world, so the charge itself is capped and not just its picture. This
    // must come before chargeBar, which trusts the value.
    if (world.powerCharge > fullCharge) world.powerCharge = fullCharge;
    chargeBar(world, draw);
    powerBar(world, draw, layout);
    scoreText(world.score, layout.scoreText);
    layout.scoreAt = irr::core::position2di(80, 44);
    // Has to be taken after the left-hand bars and before bossBar, as it marks where drawHud puts
    // the text.
    layout.shapesBeforeScore = layout.count;
    bossBar(world, draw);
}

void drawHud(World& world) {
    HudLayout layout;
    layoutHud(world, layout);
    if (!layout.visible) return;
    irr::video::IVideoDriver* driver = world.driver;
    // A line stays one pixel of the window however large the picture; scaled, the layout pixels it
    // covers are filled instead, so the bars keep their rows.
    const bool linesAsPixels = world.window.scaled && world.window.picture.scale != 1;
    if (layout.weaponPicture) world.weaponImage->setImage(layout.weaponPicture);
    for (int i = 0; i <= layout.count; ++i) {
        if (i == layout.shapesBeforeScore && world.font) {
            const recti box(layout.scoreAt.X, layout.scoreAt.Y, 640, 480);
            world.font->draw(layout.scoreText, box, white, false, false, nullptr);
        }
        if (i == layout.count) break;
        const HudShape& shape = layout.shapes[i];
        if (shape.kind == HudShape::Kind::Line && linesAsPixels)
            driver->draw2DRectangle(shape.colour, linePixels(shape.area), nullptr);
        else if (shape.kind == HudShape::Kind::Line)
            driver->draw2DLine(shape.area.UpperLeftCorner, shape.area.LowerRightCorner, shape.colour);
        else
            driver->draw2DRectangle(shape.colour, shape.area, nullptr);
    }
}

} // namespace vc
