/*
 * Draws the shared interface look onto a canvas: chrome and plain lettering, glass panels,
 * bevelled frames, glowing rules and a vignette. Both text functions get a padded mask from
 * TextRenderer::line, place it so that the capitals centre on midY, and stack glow or shadow under
 * the letters. drawPanel fills its area first and then calls drawFrame, so the line lies on top of
 * the glass. Nothing is kept between calls; the result depends on the order in which callers draw.
 */
#include "Style.h"

#include <algorithm>
#include <cmath>

namespace images {

namespace {

// Cap height of DejaVu Sans is 0.729 em.
int capHeight(int size) { return static_cast<int>(std::lround(size * 0.729f)); }

// Turns the anchor into the text's left edge: a width of 101 centred on x = 200 starts at 150.
int anchorLeft(int x, int width, Align align) {
    switch (align) {
    case Align::Left: return x;
    case Align::Centre: return x - width / 2;
    case Align::Right: return x - width;
    }
    return x;
}

} // namespace

int drawChromeText(Canvas& c, TextRenderer& tr, const char* face, int size, const std::string& text, int x, int midY,
                   Align align, int tracking, const Color& glow, float glowStrength) {
    // The padding leaves room around the letters for the outline and glow: size 48 pads by 24 for
    // a blur of 16.
    const int pad = std::max(6, size / 2);
    const TextLine line = tr.line(face, size, text, tracking, pad);
    // Undoes the 2 * pad + 2 that TextRenderer::line adds to the width; the two expressions must
    // change together.
    const int textWidth = line.mask.width - 2 * pad - 2;
    const int ox = anchorLeft(x, textWidth, align) - pad;
    const int baseline = midY + capHeight(size) / 2;
    const int oy = baseline - line.ascent;
    const float capTop = static_cast<float>(baseline - capHeight(size));
    const float cap = static_cast<float>(capHeight(size));

    const int outline = std::max(1, size / 24);
    const Mask outer = dilated(line.mask, outline);
    // Layers go from back to front: a wide glow, a tight glow, the dark outline, then the letters.
    // Drawing the outline later would cover the edges of the chrome.
    c.glowMask(blurred(dilated(line.mask, outline + 1), std::max(4, size / 3)), ox, oy, glow, 0.9f * glowStrength);
    c.glowMask(blurred(line.mask, std::max(2, size / 10)), ox, oy, glow, 0.6f * glowStrength);
    c.drawMask(outer, ox, oy, Color{0.01f, 0.02f, 0.05f, 0.95f});
    c.drawMask(line.mask, ox, oy, [&](int, int py) {
        const float t = (py + 0.5f - capTop) / cap; // 0 at the cap line, 1 at the baseline
        const Color top{1.0f, 1.0f, 1.0f, 1};
        const Color upper{0.62f, 0.74f, 0.90f, 1};
        const Color horizon{0.16f, 0.20f, 0.34f, 1};
        const Color lower{0.92f, 0.96f, 1.0f, 1};
        // The three ranges meet without jumps, since each starts with the colour the last one
        // ended on. The dark horizon falls within 6 percent of the cap height, about two rows at
        // size 48, which is what makes it read as a reflection.
        if (t < 0.52f) return mix(top, upper, smoothstep(0.0f, 0.52f, t));
        if (t < 0.58f) return mix(upper, horizon, (t - 0.52f) / 0.06f);
        return mix(horizon, lower, smoothstep(0.58f, 1.0f, t));
    });
    // A thin warm rim on the lower edge of each letter, as if lit from below by the engines.
    Mask rim(line.mask.width, line.mask.height);
    // Subtracting the coverage found outline + 1 rows further down leaves only pixels with a
    // letter's lower edge just beneath them. At size 48 that is a band of 3 rows.
    for (int yy = 1; yy < rim.height; ++yy)
        for (int xx = 0; xx < rim.width; ++xx)
            rim.ref(xx, yy) = std::max(0.0f, line.mask.at(xx, yy) - line.mask.at(xx, yy + outline + 1)) * 0.8f;
    c.glowMask(rim, ox, oy, glow, 0.35f * glowStrength);
    return textWidth;
}

int drawLabel(Canvas& c, TextRenderer& tr, const char* face, int size, const std::string& text, int x, int midY,
              Align align, const Color& colour, int tracking, float glowStrength) {
    const int pad = 4;
    const TextLine line = tr.line(face, size, text, tracking, pad);
    const int textWidth = line.mask.width - 2 * pad - 2;
    const int ox = anchorLeft(x, textWidth, align) - pad;
    const int oy = midY + capHeight(size) / 2 - line.ascent;
    // The shadow and letters follow the glow so that it stays behind them; a strength of 0 skips
    // the blur.
    if (glowStrength > 0.0f) c.glowMask(blurred(line.mask, std::max(3, size / 4)), ox, oy, colour, glowStrength);
    c.drawMask(blurred(dilated(line.mask, 1), 2), ox + 1, oy + 1, Color{0, 0, 0.02f, 0.85f});
    c.drawMask(line.mask, ox, oy, colour);
    return textWidth;
}

void drawFrame(Canvas& c, int x1, int y1, int x2, int y2, const Color& line, float alpha) {
    // The cut shrinks with small cells: a short side of 20 gives 4 pixels, and anything from 30 up
    // gives the full 6.
    const int bevel = std::min(6, std::min(x2 - x1, y2 - y1) / 5);
    // Border pixels of a rectangle with the two opposite corners cut at 45 degrees.
    auto onBorder = [&](int x, int y, int inset) {
        // A negative inset grows the rectangle. The cut changes against the inset so that the
        // diagonals stay neighbours: with bevel 6, insets -1, 0 and 1 put them where the offsets
        // from x1 and y1 add up to 5, 6 and 7.
        const int l = x1 + inset, t = y1 + inset, r = x2 - 1 - inset, b = y2 - 1 - inset;
        if (x < l || x > r || y < t || y > b) return false;
        const int cut = bevel - inset > 0 ? bevel - inset : 0;
        const bool inCutTL = (x - l) + (y - t) < cut;
        const bool inCutBR = (r - x) + (b - y) < cut;
        if (inCutTL || inCutBR) return false;
        const bool edge = x == l || x == r || y == t || y == b || (x - l) + (y - t) == cut || (r - x) + (b - y) == cut;
        return edge;
    };
    for (int y = y1 - 3; y < y2 + 3; ++y) {
        for (int x = x1 - 3; x < x2 + 3; ++x) {
            if (onBorder(x, y, 0)) {
                c.blend(x, y, line, alpha);
            } else if (onBorder(x, y, -1) || onBorder(x, y, 1)) {
                c.addLight(x, y, line, 0.25f * alpha);
            }
        }
    }
}

void drawPanel(Canvas& c, int x1, int y1, int x2, int y2, float alpha, const Color& line) {
    for (int y = y1; y < y2; ++y) {
        for (int x = x1; x < x2; ++x) {
            // Slightly lighter toward the top, like lit glass.
            const float t = static_cast<float>(y - y1) / std::max(1, y2 - y1);
            // The gradient reaches the plain glass colour 60 percent of the way down and stays
            // there.
            Color g = mix(Color{0.05f, 0.11f, 0.19f, 1}, palette::glass, smoothstep(0.0f, 0.6f, t));
            c.blend(x, y, g, alpha);
        }
    }
    drawFrame(c, x1, y1, x2, y2, scaled(line, 0.75f), 0.9f);
    // Brighter corner marks.
    const int m = std::min(18, std::min(x2 - x1, y2 - y1) / 4);
    for (int i = 0; i < m; ++i) {
        const float k = 1.0f - static_cast<float>(i) / m;
        c.addLight(x2 - 1 - i, y1, line, 0.9f * k);
        c.addLight(x2 - 1, y1 + i, line, 0.9f * k);
        c.addLight(x1 + i, y2 - 1, line, 0.9f * k);
        c.addLight(x1, y2 - 1 - i, line, 0.9f * k);
    }
}

void drawRule(Canvas& c, int x1, int x2, int y, const Color& colour, float alpha) {
    const float len = static_cast<float>(x2 - x1);
    for (int x = x1; x < x2; ++x) {
        const float t = (x - x1 + 0.5f) / len;
        // Half a sine wave: zero at both ends and full alpha in the middle. An empty range never
        // enters the loop, so len is not used as a divisor when it is zero.
        const float k = alpha * std::sin(t * 3.14159265f);
        c.addLight(x, y, colour, k);
        c.addLight(x, y - 1, colour, 0.25f * k);
        c.addLight(x, y + 1, colour, 0.25f * k);
    }
}

void vignette(Canvas& c, float strength) {
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const float dx = (x + 0.5f) / c.width - 0.5f, dy = (y + 0.5f) / c.height - 0.5f;
            // The distance is in picture fractions, so the shading is elliptical on a wide canvas.
            // With strength 0.5 a corner (0.707 * 1.2 = 0.85, past the upper limit) is halved,
            // while the middle of an edge (0.6) keeps about 58 percent.
            const float k = 1.0f - strength * smoothstep(0.15f, 0.75f, std::sqrt(dx * dx + dy * dy) * 1.2f);
            Color& p = c.at(x, y);
            p.r *= k;
            p.g *= k;
            p.b *= k;
        }
    }
}

} // namespace images
