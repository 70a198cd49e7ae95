/*
 * Paints the game's full-screen pictures (titles, score table, settings overlay, name entry,
 * victory, credits) and hands them over as named assets. Most screens follow one path: a rendered
 * sky, darkening, a sun or planet where the scene has one, a vignette, then panels, frames and
 * lettering. Each step changes the pixels left by the one before, so the order of calls is part of
 * the picture. The settings overlay and the credits strip start from a transparent canvas instead,
 * because something else shows behind them. Fields that the game fills in later take their
 * positions from the layout constants, so the painted boxes and the game's own text must move
 * together.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "Assets.h"
#include "ScreenLayout.h"
#include "Space.h"
#include "Style.h"

namespace images {

namespace {

using namespace layout;

// The title screens' sky: violet and blue clouds with hot orange cores.
NebulaScheme titleScheme() {
    // The values fill the scheme's members by position: primary, secondary, hot, band normal,
    // intensity, scale, seed. Form, focus and radius keep their defaults, so this sky uses the
    // Clouds form. Reordering the struct's members would silently change the picture.
    return NebulaScheme{Color{0.16f, 0.22f, 0.75f, 1}, Color{0.62f, 0.18f, 0.62f, 1}, Color{1.0f, 0.62f, 0.30f, 1},
                        normalized(Vec3{0.15f, 1.0f, 0.45f}), 1.25f, 2.0f, 77};
}

// Renders an opaque screen-sized sky looking along forward, with a 70 degree horizontal view and
// the screen's 4:3 aspect. starScale changes the number of stars, not their size or peak
// brightness: 0.6 asks for 5400 instead of 9000. The seed fixes the star pattern, so giving each
// screen its own keeps the skies from repeating.
Canvas backdrop(const NebulaScheme& scheme, const Vec3& forward, std::uint64_t starSeed, float starScale) {
    const std::vector<Star> stars = makeStars(starSeed, static_cast<int>(9000 * starScale), 2.4f);
    // The star layer holds a pointer to the local list, which is fine because the finished canvas
    // is returned by value. Both empty weights mean full strength in every direction.
    return renderSpace(screenW, screenH, perspectiveView(forward, Vec3{0, 1, 0}, 70.0f, 4.0f / 3.0f), &scheme, {},
                       {{&stars, {}}});
}

// Multiplies rgb by a factor that eases from 1 at row from down to 1 - amount at row to and below;
// alpha is left alone. With amount 0.88 the lowest rows keep 12 percent of their light. It dims
// whatever is already painted, so suns and planets that should stay bright are added afterwards.
void darkenBelow(Canvas& c, int from, int to, float amount) {
    for (int y = 0; y < c.height; ++y) {
        const float k = 1.0f - amount * smoothstep(static_cast<float>(from), static_cast<float>(to), y + 0.5f);
        for (int x = 0; x < c.width; ++x) {
            Color& p = c.at(x, y);
            p.r *= k;
            p.g *= k;
            p.b *= k;
        }
    }
}

// The dark limb of a planet rising at the bottom edge, its thin atmosphere lit from behind.
void planetLimb(Canvas& c, float cx, float cy, float radius) {
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            // The centre lies far below the canvas, so just the top of the disc shows. With cy
            // 1510 and radius 1058 the edge peaks at y = 452, leaving 28 of the 480 rows for the
            // planet.
            const float inside = radius - std::sqrt(dx * dx + dy * dy); // > 0 inside the planet
            // The backlight is strongest at column cx and falls off to both sides, but keeps a
            // floor of 0.35 so the limb stays visible out to the screen's edges.
            const float sun = 0.35f + 0.65f * std::exp(-std::pow((x - cx) / 210.0f, 2.0f));
            Color& p = c.at(x, y);
            if (inside > 0.0f) {
                const float shade = 0.015f + 0.03f * std::exp(-inside / 40.0f);
                // Inside the disc the pixel is replaced, not tinted, so stars, clouds and any
                // glare painted earlier vanish behind the planet.
                p = Color{shade * 0.6f, shade * 0.8f, shade * 1.5f, 1};
                // A hairline of light on the edge itself: it drops to about 37 percent 1.6 pixels
                // into the disc.
                const float rim = std::exp(-inside / 1.6f) * sun;
                p.r += 0.55f * rim;
                p.g += 0.85f * rim;
                p.b += 1.0f * rim;
            } else {
                // Here inside is zero or negative, so both exponentials fade with distance from
                // the edge: a tight glow over about 7 pixels and a fainter one over about 40. At
                // the edge they add up to 0.72.
                const float haze = std::exp(inside / 7.0f) * 0.6f + std::exp(inside / 40.0f) * 0.12f;
                p.r += 0.25f * haze * sun;
                p.g += 0.55f * haze * sun;
                p.b += 1.0f * haze * sun;
            }
        }
    }
}

// A distant sun: a hot point with a wide warm halo and a horizontal streak.
void sunGlare(Canvas& c, float cx, float cy, float strength) {
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            const float d2 = dx * dx + dy * dy;
            // Three round falloffs and a streak are summed. The round ones drop to 1/e at about
            // 5.5, 30 and 110 pixels; the streak is under 2 pixels tall in that sense but 140 wide
            // to each side. At the centre the sum is 2.22 times strength, so the core goes beyond
            // 1 before output.
            const float k = strength * (1.5f * std::exp(-d2 / 30.0f) + 0.35f * std::exp(-d2 / 900.0f) +
                                        0.12f * std::exp(-d2 / 12000.0f) +
                                        0.25f * std::exp(-dy * dy / 3.0f) * std::exp(-std::fabs(dx) / 140.0f));
            c.addLight(x, y, Color{1.0f, 0.78f, 0.55f, 1}, k);
        }
    }
}

// Sets the two title lines centred on the screen at the given middle heights. Scaled sizes are
// truncated to whole numbers, so a fractional scale rounds down.
void drawTitle(Canvas& c, TextRenderer& tr, int midTop, int midBottom, float scale) {
    drawChromeText(c, tr, face::sansBold, static_cast<int>(34 * scale), "VELMOR", screenW / 2, midTop, Align::Centre,
                   static_cast<int>(18 * scale), palette::accent, 0.8f);
    drawChromeText(c, tr, face::sansBold, static_cast<int>(74 * scale), "CORVANE", screenW / 2, midBottom,
                   Align::Centre, static_cast<int>(5 * scale), palette::flame, 1.1f);
}

Canvas logoScreen(TextRenderer& tr) {
    Canvas c = backdrop(titleScheme(), Vec3{0.35f, 0.25f, -1.0f}, 31, 1.0f);
    // The menu and the settings sit on the lower part: keep it calm and dark there.
    darkenBelow(c, 135, 230, 0.88f);
    // The glare comes after the darkening, which would otherwise dim its lower halo, and before
    // the planet, which has to cover any light that falls on its disc.
    sunGlare(c, 548, 58, 1.0f);
    planetLimb(c, 320, 1510, 1058);
    vignette(c, 0.35f);
    drawTitle(c, tr, 62, 118, 1.0f);
    drawRule(c, 150, 490, 160, palette::accent, 0.7f);
    return c;
}

Canvas introScreen(TextRenderer& tr) {
    Canvas c = backdrop(titleScheme(), Vec3{-0.5f, 0.1f, -1.0f}, 37, 1.0f);
    darkenBelow(c, 260, 420, 0.6f);
    planetLimb(c, 320, 1530, 1058);
    vignette(c, 0.4f);
    drawTitle(c, tr, 130, 196, 1.0f);
    drawRule(c, 150, 490, 240, palette::accent, 0.7f);
    // A loading bar in mid-fill: the picture stays up while the world is built.
    const int bx1 = 200, bx2 = 440, by1 = 300, by2 = 314;
    drawFrame(c, bx1, by1, bx2, by2, palette::accent, 0.9f);
    // The bar's interior is 234 columns wide after the 3 pixel inset on each side, and 150 of them
    // are lit, which reads as roughly two thirds loaded.
    for (int y = by1 + 3; y < by2 - 3; ++y)
        for (int x = bx1 + 3; x < bx1 + 3 + 150; ++x) {
            const float t = static_cast<float>(x - bx1) / 150.0f;
            c.addLight(x, y, mix(Color{0.15f, 0.45f, 0.9f, 1}, Color{0.55f, 0.95f, 1.0f, 1}, t), 0.9f);
        }
    drawLabel(c, tr, face::sansBold, 18, "LOADING...", screenW / 2, 282, Align::Centre, palette::text, 3, 0.25f);
    return c;
}

// Places the heading's middle at midY and a rule 12 pixels below it. The first text line must
// start lower than that: the local table has its heading at 303 and rule at 315, just above its
// first line at 320.
void panelHeading(Canvas& c, TextRenderer& tr, int x1, int x2, int midY, const std::string& text) {
    drawLabel(c, tr, face::condensedBold, 14, text, x1 + 14, midY, Align::Left, palette::heading, 2, 0.3f);
    drawRule(c, x1 + 8, x2 - 8, midY + 12, palette::accentDim, 0.8f);
}

Canvas statsScreen(TextRenderer& tr) {
    NebulaScheme scheme = titleScheme();
    // titleScheme returns a fresh value, so lowering the intensity here leaves the title screens
    // as they are. The weaker clouds keep the tables readable.
    scheme.intensity = 0.55f;
    Canvas c = backdrop(scheme, Vec3{-0.9f, -0.3f, -1.0f}, 41, 0.6f);
    vignette(c, 0.5f);
    drawChromeText(c, tr, face::sansBold, 30, "HIGHSCORES", screenW / 2, 27, Align::Centre, 6, palette::accent, 0.7f);
    // Glass behind the three text blocks, each with its heading above the first line.
    drawPanel(c, 44, 56, 338, 426, 0.78f);
    panelHeading(c, tr, 44, 338, 74, "ONLINE TOP SCORES");
    drawPanel(c, 342, 56, 630, 216, 0.78f);
    panelHeading(c, tr, 342, 630, 74, "STATISTICS");
    drawPanel(c, 342, 288, 630, 426, 0.78f);
    panelHeading(c, tr, 342, 630, 303, "LOCAL TOP FIVE");
    // Faint row stripes under the table lines make long lists easy to follow.
    for (int row = 0; row < 16; ++row)
        if (row % 2 == 1)
            for (int y = onlineTop - 2 + 20 * row; y < onlineTop + 16 + 20 * row; ++y)
                for (int x = 50; x < 332; ++x) c.addLight(x, y, palette::accentDim, 0.06f);
    // Same 20 pixel row pitch as the online table. Only odd rows are lit, so with five rows the
    // stripes are rows 1 and 3, covering y 338 to 355 and 378 to 395. A change in the game's line
    // spacing has to be repeated in both loops.
    for (int row = 0; row < 5; ++row)
        if (row % 2 == 1)
            for (int y = localTop - 2 + 20 * row; y < localTop + 16 + 20 * row; ++y)
                for (int x = 348; x < 624; ++x) c.addLight(x, y, palette::accentDim, 0.06f);
    return c;
}

Canvas settingsScreen(TextRenderer& tr) {
    // Drawn over the logo: dims it, and leaves holes where the highlight and the marks show through.
    // The title stays readable above the panel; the rest of the logo fades well back.
    Canvas c(screenW, screenH);
    // The veil's alpha is 0.35 above y = 150 and rises to 0.80 by y = 168, just where the panel
    // begins.
    c.paint([](int, int y) { return Color{0.0f, 0.01f, 0.03f, 0.35f + 0.45f * smoothstep(150.0f, 168.0f, y + 0.5f)}; });
    drawPanel(c, 96, 166, 544, 442, 0.55f);
    drawChromeText(c, tr, face::sansBold, 19, "SETTINGS", 114, 186, Align::Left, 3, palette::accent, 0.6f);
    for (int i = 0; i < settingsRowCount; ++i) {
        // Clearing must follow the veil and the panel, since it cuts through both, and come before
        // the frame and label, which it would erase. The hole has exactly the highlight's size, so
        // the first one spans x 132 to 272 and y 198 to 238.
        c.clear(settingsRowX[i], settingsRowY[i], settingsRowX[i] + highlightW, settingsRowY[i] + highlightH);
        drawFrame(c, settingsRowX[i], settingsRowY[i], settingsRowX[i] + highlightW, settingsRowY[i] + highlightH,
                  palette::accent);
    }
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col) {
            const int x = markColumnX[col], y = markRowY[row];
            c.clear(x, y, x + markW, y + markH);
            drawFrame(c, x, y, x + markW, y + markH, palette::accentDim);
        }
    // The order has to match settingsRowX and settingsRowY, because the index alone ties a label
    // to its place.
    const char* rows[settingsRowCount] = {"MUSIC", "SOUND", "BACK", "OPTIONS"};
    for (int i = 0; i < settingsRowCount; ++i)
        drawLabel(c, tr, face::sansBold, 17, rows[i], settingsRowX[i] + highlightW / 2, settingsRowY[i] + highlightH / 2,
                  Align::Centre, palette::text, 3);
    drawLabel(c, tr, face::condensedBold, 14, "ON", markColumnX[0] + markW / 2, 184, Align::Centre, palette::heading, 2,
              0.3f);
    drawLabel(c, tr, face::condensedBold, 14, "OFF", markColumnX[1] + markW / 2, 184, Align::Centre, palette::heading,
              2, 0.3f);
    return c;
}

// The name entry after a death ("GAME OVER") and after a won game: the same keys and fields.
Canvas gameFinishedScreen(TextRenderer& tr, const std::string& heading) {
    NebulaScheme scheme = titleScheme();
    scheme.intensity = 0.7f;
    // A different noise seed gives other clouds than the title's, though the colours are the same.
    scheme.seed = 91;
    Canvas c = backdrop(scheme, Vec3{0.8f, 0.4f, -1.0f}, 43, 0.8f);
    vignette(c, 0.5f);
    drawChromeText(c, tr, face::sansBold, 46, heading, screenW / 2, 48, Align::Centre, 8, palette::flame, 1.0f);
    // The final score field: the game writes the number at its position with the large font.
    drawLabel(c, tr, face::sansBold, 18, "SCORE", finalScoreX - 14, finalScoreY + 16, Align::Right, palette::heading, 3,
              0.3f);
    drawPanel(c, finalScoreX - 8, finalScoreY - 6, finalScoreX + 230, finalScoreY + 38, 0.7f);
    // The name field, wide enough for twelve of the widest letters ("mmmmmmmmmmmm", 312 pixels).
    drawLabel(c, tr, face::condensedBold, 14, "ENTER YOUR NAME", nameX, nameY - 16, Align::Left, palette::heading, 2,
              0.3f);
    // The field reaches from x = 35 to 365. A name of 312 pixels starting at 43 ends at 355 and so
    // leaves 10 pixels before the right edge.
    drawPanel(c, nameX - 8, nameY - 6, nameX + 322, nameY + 38, 0.7f);
    // The 40 keys; the game lays its highlight exactly over one of these rectangles.
    drawPanel(c, 46, 258, 576, 468, 0.55f);
    // Cells run row by row, ten to a row: letters 0 to 25, digits 26 to 35, then the four special
    // keys. Cell 39, OK, is row 3, column 9, and covers x 500 to 559 and y 413 to 453, wider than
    // the rest of its column. The rectangles come from the layout functions and should not be
    // computed separately here.
    for (int cell = 0; cell < 40; ++cell) {
        const int row = cell / 10, col = cell % 10;
        const int x1 = nameCellX1(col), y1 = nameCellY1(row), x2 = nameCellX2(col, row), y2 = nameCellY2(row);
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x) {
                const float t = static_cast<float>(y - y1) / (y2 - y1);
                c.blend(x, y, mix(Color{0.08f, 0.16f, 0.26f, 1}, Color{0.02f, 0.05f, 0.10f, 1}, t), 0.9f);
            }
        const bool special = cell >= 36;
        drawFrame(c, x1, y1, x2, y2, special ? palette::flame : palette::accent, special ? 0.9f : 0.75f);
        std::string key;
        if (cell < 26) key = std::string(1, static_cast<char>('a' + cell));
        else if (cell < 36) key = std::string(1, static_cast<char>('0' + cell - 26));
        else if (cell == 36) key = "_";
        else if (cell == 37) key = "-";
        else if (cell == 38) key = "DEL";
        else key = "OK";
        // DEL and OK are words, so they take a smaller size than the single characters.
        const int size = cell >= 38 ? 15 : 20;
        // Lower-case letters are centred on their x-height, the rest on the capitals.
        const int mid = (y1 + y2) / 2 + (cell < 26 ? -3 : 0) + (cell == 36 ? -4 : 0);
        drawLabel(c, tr, face::sansBold, size, key, (x1 + x2) / 2, mid, Align::Centre,
                  special ? Color{1.0f, 0.85f, 0.6f, 1} : palette::text);
    }
    return c;
}

// The ending's sky: dawn over the planet the station held, gold light on blue gas.
NebulaScheme dawnScheme() {
    return NebulaScheme{Color{0.10f, 0.30f, 0.70f, 1}, Color{0.85f, 0.55f, 0.20f, 1}, Color{1.0f, 0.85f, 0.50f, 1},
                        normalized(Vec3{-0.2f, 1.0f, 0.35f}), 0.9f, 1.8f, 113};
}

Canvas victoryScreen(TextRenderer& tr) {
    Canvas c = backdrop(dawnScheme(), Vec3{-0.3f, 0.15f, -1.0f}, 47, 0.9f);
    darkenBelow(c, 140, 200, 0.55f);
    // The sun stands at y = 404, just above the planet's top at 1470 - 1058 = 412, so the limb
    // drawn next cuts off the lower part of the halo and it looks like a sunrise.
    sunGlare(c, 320, 404, 1.4f);
    planetLimb(c, 320, 1470, 1058);
    vignette(c, 0.4f);
    drawChromeText(c, tr, face::sansBold, 44, "MISSION COMPLETE", screenW / 2, 62, Align::Centre, 5, palette::flame,
                   1.3f);
    drawLabel(c, tr, face::condensedBold, 15, "THE STATION IS DOWN  -  THE SECTOR IS FREE", screenW / 2, 112,
              Align::Centre, palette::heading, 3, 0.4f);
    drawRule(c, 170, 470, 134, palette::flame, 0.8f);
    drawPanel(c, victoryPanelX1, victoryPanelY1, victoryPanelX2, victoryPanelY2, 0.72f);
    const char* labels[4] = {"FINAL SCORE", "SHIPS DESTROYED", "PLAY TIME", "GAMES BEATEN"};
    for (int row = 0; row < 4; ++row) {
        drawLabel(c, tr, face::condensedBold, 16, labels[row], victoryLabelX, victoryRowY[row] + 15, Align::Left,
                  palette::heading, 2, 0.3f);
        // The separator sits 6 pixels above its row, and the first row goes without because the
        // panel's top edge already bounds it.
        if (row > 0) drawRule(c, victoryPanelX1 + 16, victoryPanelX2 - 16, victoryRowY[row] - 6, palette::accentDim, 0.5f);
    }
    return c;
}

// The makers, as a strip of lettering on nothing: the game rolls it up over a black screen.
Canvas creditsStrip(TextRenderer& tr) {
    // The canvas starts fully transparent and gets no backdrop, so whatever the game draws beneath
    // shows between the letters.
    Canvas c(creditsW, creditsH);
    const int mid = creditsW / 2;
    drawChromeText(c, tr, face::sansBold, 22, "VELMOR", mid, 30, Align::Centre, 12, palette::accent, 0.8f);
    drawChromeText(c, tr, face::sansBold, 48, "CORVANE", mid, 72, Align::Centre, 4, palette::flame, 1.1f);
    drawRule(c, 190, 450, 106, palette::accent, 0.7f);
    struct Credit {
        const char* role;
        const char* makers;
    };
    const Credit credits[] = {
        {"A GAME BY", "THE VELMOR CORVANE TEAM"},
        {"FLIGHT, FIGHTERS AND BULLETS", "THE STAGE CREW"},
        {"BATTLESHIP, DESTROYER AND STATION", "THE BOSS CREW"},
        {"SHIPS, SKIES AND PICTURES", "DRAWN BY OUR OWN ASSET TOOLS"},
        {"MUSIC AND SOUND", "COMPOSED BY OUR OWN SOUND TOOLS"},
        {"STAGES", "THE LEVEL CREW"},
        {"ONLINE SCORES AND REPLAYS", "THE SERVICE CREW"},
        {"TESTING", "EIGHT DEVELOPERS ON ONE MACHINE"},
        {"BUILT WITH", "IRRLICHT  -  SDL2_MIXER  -  SQLITE"},
    };
    // Nine entries at a pitch of 62 put the last role at y = 646 and its makers at 670, clear of
    // the closing line at 730. A tenth would land at 708 and 732 and run into it, so adding one
    // needs a tighter pitch or a taller strip with creditsLastLineMidY moved along.
    int y = 150;
    for (const Credit& credit : credits) {
        drawLabel(c, tr, face::condensedBold, 13, credit.role, mid, y, Align::Centre, palette::heading, 3, 0.3f);
        drawLabel(c, tr, face::sansBold, 19, credit.makers, mid, y + 24, Align::Centre, palette::text, 1);
        y += 62;
    }
    drawChromeText(c, tr, face::sansBold, 30, "THANK YOU FOR PLAYING", mid, creditsLastLineMidY, Align::Centre, 4,
                   palette::flame, 1.0f);
    return c;
}

} // namespace

// Appends to out without clearing it, so other asset groups can share the list. The same text
// renderer serves every screen.
void addScreens(TextRenderer& tr, std::vector<Asset>& out) {
    out.push_back({"corvane_logo.jpg", logoScreen(tr), true});
    out.push_back({"intro_screen.PNG", introScreen(tr)});
    out.push_back({"stats_screen.png", statsScreen(tr)});
    // This picture and the credits carry transparent pixels, so they need a format with an alpha
    // channel, which JPEG lacks.
    out.push_back({"settings.png", settingsScreen(tr)});
    out.push_back({"game_finished.png", gameFinishedScreen(tr, "GAME OVER")});
    out.push_back({"game_won.png", gameFinishedScreen(tr, "VICTORY")});
    out.push_back({"victory.png", victoryScreen(tr)});
    out.push_back({"credits.png", creditsStrip(tr)});
}

} // namespace images
