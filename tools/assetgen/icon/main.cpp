// The game's desktop icon: the player's fighter seen from behind, nose up, inside the purple ring
// of its orbiting flame, on a deep-space disc. Drawn from signed distances with 4x4 supersampling
// at every size, so the small icons stay sharp instead of being shrunk from the large one.
// Usage: velmor-assetgen-icon OUTPUT_DIR   (writes OUTPUT_DIR/<n>x<n>/velmor-corvane.png)
#include "ImageFile.h"
#include "OutputFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

namespace {

struct Rgba {
    float r, g, b, a;
};

Rgba over(const Rgba& top, const Rgba& under) {
    const float a = top.a + under.a * (1 - top.a);
    if (a <= 0) return {0, 0, 0, 0};
    auto channel = [&](float t, float u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
    return {channel(top.r, under.r), channel(top.g, under.g), channel(top.b, under.b), a};
}

float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// Distance to the segment ab.
float segment(float x, float y, float ax, float ay, float bx, float by) {
    const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    const float t = clamp01((px * dx + py * dy) / (dx * dx + dy * dy));
    return std::hypot(px - t * dx, py - t * dy);
}

// Signed distance to a triangle (negative inside).
float triangle(float x, float y, float ax, float ay, float bx, float by, float cx, float cy) {
    const float d = std::min({segment(x, y, ax, ay, bx, by), segment(x, y, bx, by, cx, cy), segment(x, y, cx, cy, ax, ay)});
    auto side = [&](float x1, float y1, float x2, float y2) { return (x2 - x1) * (y - y1) - (y2 - y1) * (x - x1); };
    const float s1 = side(ax, ay, bx, by), s2 = side(bx, by, cx, cy), s3 = side(cx, cy, ax, ay);
    const bool inside = (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
    return inside ? -d : d;
}

// The colour of the icon at (x, y) in unit coordinates: -1..1 across, y growing downward.
Rgba shade(float x, float y) {
    Rgba c{0, 0, 0, 0};
    const float r = std::hypot(x, y);
    // Deep-space disc with a faint violet haze toward its rim.
    if (r < 0.96f) {
        const float haze = 0.35f * clamp01((r - 0.3f) / 0.66f);
        c = {0.04f + 0.16f * haze, 0.03f + 0.05f * haze, 0.12f + 0.30f * haze, 1};
    }
    // The orbiting flame: a glowing ring, brightest where it passes in front at the bottom.
    const float ring = std::fabs(r - 0.70f);
    const float glow = std::exp(-ring * ring / 0.004f) * (0.65f + 0.35f * clamp01(0.5f + y));
    c = over(Rgba{0.78f, 0.35f, 1.0f, clamp01(glow)}, c);
    // Engine glow below the ship.
    const float jet = std::exp(-(x * x) / 0.01f - (y - 0.55f) * (y - 0.55f) / 0.02f);
    c = over(Rgba{0.55f, 0.95f, 1.0f, clamp01(jet * 1.2f)}, c);
    // The fighter: swept wings, a long body and a blue canopy.
    const float wings = triangle(x, y, 0, -0.35f, -0.62f, 0.42f, 0.62f, 0.42f);
    const float body = triangle(x, y, 0, -0.78f, -0.16f, 0.50f, 0.16f, 0.50f);
    const float hull = std::min(wings, body);
    const float edge = 0.012f;
    if (hull < edge) {
        const float k = clamp01((edge - hull) / (2 * edge));
        const float light = 0.62f + 0.30f * clamp01(-x * 1.2f + 0.4f) - 0.15f * clamp01(y);
        c = over(Rgba{0.80f * light, 0.84f * light, 0.92f * light, k}, c);
    }
    const float canopy = triangle(x, y, 0, -0.42f, -0.07f, 0.05f, 0.07f, 0.05f);
    if (canopy < edge) c = over(Rgba{0.20f, 0.50f, 0.95f, clamp01((edge - canopy) / (2 * edge))}, c);
    // Wing-tip lights, red to port and green to starboard as the game's ship has them.
    for (int sideSign : {-1, 1}) {
        const float d = std::hypot(x - sideSign * 0.58f, y - 0.38f);
        const Rgba tip = sideSign < 0 ? Rgba{1, 0.25f, 0.2f, 0} : Rgba{0.3f, 1, 0.4f, 0};
        c = over(Rgba{tip.r, tip.g, tip.b, clamp01(std::exp(-d * d / 0.0015f))}, c);
    }
    // Antialiased rim of the disc.
    c.a *= clamp01((0.985f - r) / 0.025f);
    return c;
}

assetkit::Image render(int size) {
    constexpr int samples = 4;
    assetkit::Image image(size, size);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    const float x = ((px + (sx + 0.5f) / samples) / size) * 2 - 1;
                    const float y = ((py + (sy + 0.5f) / samples) / size) * 2 - 1;
                    const Rgba c = shade(x, y);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            }
            std::uint8_t* out = image.pixel(px, py);
            auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255)); };
            out[0] = byte(a > 0 ? r / a : 0);
            out[1] = byte(a > 0 ? g / a : 0);
            out[2] = byte(a > 0 ? b / a : 0);
            out[3] = byte(a / (samples * samples));
        }
    }
    return image;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    try {
        for (int size : {16, 24, 32, 48, 64, 128, 256}) {
            const std::string dir = std::string(argv[1]) + "/" + std::to_string(size) + "x" + std::to_string(size);
            assetkit::writeFileIfChanged(dir + "/velmor-corvane.png", assetkit::encodePng(render(size)));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmor-assetgen-icon: %s\n", e.what());
        return 1;
    }
    return 0;
}
