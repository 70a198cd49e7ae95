/*
 * Does the pixel work for the generated pictures: float coverage masks are built, blurred, grown
 * and placed, then composited onto a float RGBA canvas that toImage turns into bytes. Drawing goes
 * through blend for covering paint or addLight for glows, and both drop pixels off the canvas, so
 * shapes may hang over an edge. Colours stay unclamped while painting, which lets light pile up
 * above 1 until the final conversion compresses it.
 */
#include "Raster.h"

#include <algorithm>
#include <cmath>

namespace images {

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Requires e0 and e1 to differ, since their difference is the divisor. Outside the two edges the
// result stays flat at 0 or 1.
float smoothstep(float e0, float e1, float x) {
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

Color rgb(int r, int g, int b, float a) { return Color{r / 255.0f, g / 255.0f, b / 255.0f, a}; }

Color mix(const Color& x, const Color& y, float t) {
    return Color{x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

Color scaled(const Color& c, float k) { return Color{c.r * k, c.g * k, c.b * k, c.a}; }

namespace {

// One box pass along rows (horizontal) or columns.
void boxPass(const std::vector<float>& in, std::vector<float>& out, int w, int h, int r, bool horizontal) {
    // A running sum makes the cost independent of r. in and out must be different vectors, because
    // the sum still reads input up to r places behind the pixel just written.
    const int len = horizontal ? w : h;
    const int lines = horizontal ? h : w;
    const float norm = 1.0f / static_cast<float>(2 * r + 1);
    for (int line = 0; line < lines; ++line) {
        auto idx = [&](int i) {
            return horizontal ? static_cast<size_t>(line) * w + i : static_cast<size_t>(i) * w + line;
        };
        // Samples beyond the edge count as 0 while norm stays fixed, so a shape touching the
        // border fades there. Leave a margin around shapes that are to be blurred.
        auto sample = [&](int i) { return (i < 0 || i >= len) ? 0.0f : in[idx(i)]; };
        float sum = 0.0f;
        for (int i = -r; i <= r; ++i) sum += sample(i);
        for (int i = 0; i < len; ++i) {
            out[idx(i)] = sum * norm;
            // Slides the window one step: with r = 2 and i = 5 it covers 3..7, so 8 enters and 3
            // leaves.
            sum += sample(i + r + 1) - sample(i - r);
        }
    }
}

void maxPass(const std::vector<float>& in, std::vector<float>& out, int w, int h, int r, bool horizontal) {
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float m = 0.0f;
            for (int d = -r; d <= r; ++d) {
                const int sx = horizontal ? x + d : x;
                const int sy = horizontal ? y : y + d;
                if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                m = std::max(m, in[static_cast<size_t>(sy) * w + sx]);
            }
            out[static_cast<size_t>(y) * w + x] = m;
        }
    }
}

} // namespace

Mask blurred(const Mask& m, int radius) {
    if (radius <= 0) return m;
    Mask out = m;
    std::vector<float> tmp(m.v.size());
    // Three box passes of a third of the radius approximate a Gaussian.
    const int r = std::max(1, radius / 2);
    for (int pass = 0; pass < 3; ++pass) {
        // Each pass goes from out to tmp by rows and back by columns, so the result always ends in
        // out. A radius of 6 gives r = 3, and three passes spread coverage up to 9 pixels.
        boxPass(out.v, tmp, m.width, m.height, r, true);
        boxPass(tmp, out.v, m.width, m.height, r, false);
    }
    return out;
}

Mask dilated(const Mask& m, int radius) {
    if (radius <= 0) return m;
    Mask out = m;
    std::vector<float> tmp(m.v.size());
    // A row maximum followed by a column maximum equals the maximum over the whole square of side
    // 2 * radius + 1, at far fewer reads.
    maxPass(m.v, tmp, m.width, m.height, radius, true);
    maxPass(tmp, out.v, m.width, m.height, radius, false);
    return out;
}

Mask placed(const Mask& m, int width, int height, int ox, int oy) {
    Mask out(width, height);
    for (int y = 0; y < m.height; ++y) {
        for (int x = 0; x < m.width; ++x) {
            const int tx = x + ox;
            const int ty = y + oy;
            if (tx < 0 || ty < 0 || tx >= width || ty >= height) continue;
            out.ref(tx, ty) = std::max(out.at(tx, ty), m.at(x, y));
        }
    }
    return out;
}

Mask maskFromDistance(int width, int height, const std::function<float(float, float)>& distance) {
    Mask out(width, height);
    // Distance is measured at the pixel centre: -0.5 or less gives full coverage, 0 gives half and
    // 0.5 or more gives none.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out.ref(x, y) = clamp01(0.5f - distance(x + 0.5f, y + 0.5f));
    return out;
}

Canvas::Canvas(int w, int h, Color fill) : width(w), height(h), px(static_cast<size_t>(w) * h, fill) {}

void Canvas::blend(int x, int y, const Color& c, float k) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    const float sa = clamp01(c.a * k);
    if (sa <= 0.0f) return;
    Color& d = at(x, y);
    // Alpha is straight, so the colours are weighted by coverage and divided by the new alpha.
    // Half coverage over a half-opaque pixel gives outA = 0.75, with weights 0.5 for the new
    // colour and 0.25 for the old.
    const float outA = sa + d.a * (1.0f - sa);
    if (outA <= 0.0f) return;
    const float keep = d.a * (1.0f - sa);
    d.r = (c.r * sa + d.r * keep) / outA;
    d.g = (c.g * sa + d.g * keep) / outA;
    d.b = (c.b * sa + d.b * keep) / outA;
    d.a = outA;
}

void Canvas::addLight(int x, int y, const Color& c, float k) {
    if (x < 0 || y < 0 || x >= width || y >= height || k <= 0.0f) return;
    Color& d = at(x, y);
    const float lr = c.r * k, lg = c.g * k, lb = c.b * k;
    // The brightest channel decides how much alpha the light brings; c.a is ignored. On an opaque
    // pixel outA stays 1 and rgb simply grows by c * k, without an upper limit.
    const float strength = clamp01(std::max(lr, std::max(lg, lb)));
    const float outA = d.a + (1.0f - d.a) * strength;
    if (outA <= 0.0f) return;
    d.r = (d.r * d.a + lr) / outA;
    d.g = (d.g * d.a + lg) / outA;
    d.b = (d.b * d.a + lb) / outA;
    d.a = outA;
}

void Canvas::paint(const std::function<Color(int, int)>& shader) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) at(x, y) = shader(x, y);
}

void Canvas::drawMask(const Mask& m, int ox, int oy, const std::function<Color(int, int)>& shader) {
    for (int y = 0; y < m.height; ++y) {
        for (int x = 0; x < m.width; ++x) {
            const float k = m.at(x, y);
            if (k <= 0.0f) continue;
            // The shader receives canvas coordinates, not mask coordinates. It also runs for
            // covered pixels that blend then drops, so it must accept positions outside the
            // canvas.
            blend(x + ox, y + oy, shader(x + ox, y + oy), k);
        }
    }
}

void Canvas::drawMask(const Mask& m, int ox, int oy, const Color& c) {
    drawMask(m, ox, oy, [&](int, int) { return c; });
}

void Canvas::glowMask(const Mask& m, int ox, int oy, const Color& c, float strength) {
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) addLight(x + ox, y + oy, c, m.at(x, y) * strength);
}

void Canvas::clear(int x1, int y1, int x2, int y2) {
    // Assigns instead of blending, because blending a transparent colour would change nothing.
    for (int y = std::max(0, y1); y < std::min(height, y2); ++y)
        for (int x = std::max(0, x1); x < std::min(width, x2); ++x) at(x, y) = Color{};
}

void Canvas::drawCanvas(const Canvas& other, int ox, int oy) {
    for (int y = 0; y < other.height; ++y)
        for (int x = 0; x < other.width; ++x) blend(x + ox, y + oy, other.at(x, y));
}

namespace {

// Soft shoulder above 0.85 so bright glows saturate gently instead of clipping flat.
std::uint8_t toByte(float v) {
    // The curve meets the straight part at 0.85 with equal slope, so no step shows. An input of
    // 1.0 becomes about 0.945, byte 241, and 2.0 reaches 255.
    if (v > 0.85f) v = 0.85f + 0.15f * (1.0f - std::exp(-(v - 0.85f) / 0.15f));
    return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.0f));
}

} // namespace

assetkit::Image Canvas::toImage() const {
    assetkit::Image img(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Color& c = at(x, y);
            std::uint8_t* p = img.pixel(x, y);
            const std::uint8_t a = static_cast<std::uint8_t>(std::lround(clamp01(c.a) * 255.0f));
            // Pixels whose alpha rounds to 0 are written as all zeros, so no hidden colour remains
            // in them. Alpha itself skips the shoulder and is only clamped.
            if (a == 0) {
                p[0] = p[1] = p[2] = p[3] = 0;
                continue;
            }
            p[0] = toByte(c.r);
            p[1] = toByte(c.g);
            p[2] = toByte(c.b);
            p[3] = a;
        }
    }
    return img;
}

} // namespace images
