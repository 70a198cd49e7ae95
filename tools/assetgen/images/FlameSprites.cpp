#include "FlameSprites.h"

#include <algorithm>
#include <cmath>

#include "Noise.h"

namespace images {

namespace {

constexpr float kPi = 3.14159265f;
// Past this distance from the centre (in sprite radii) every sprite is black, so no particle shows
// its square.
constexpr float kRimStart = 0.84f;
constexpr float kRimEnd = 0.96f;

// Light added up per pixel (may exceed 1), turned into a picture at the end.
struct Light {
    std::vector<Color> px = std::vector<Color>(static_cast<size_t>(kFlameSize) * kFlameSize);
    void add(int x, int y, const Color& c, float k) {
        if (x < 0 || y < 0 || x >= kFlameSize || y >= kFlameSize || k <= 0.0f) return;
        Color& d = px[static_cast<size_t>(y) * kFlameSize + x];
        d.r += c.r * k;
        d.g += c.g * k;
        d.b += c.b * k;
    }
    // Additive colour shows rgb as light, so rgb stays the light itself; alpha follows the
    // brightest channel for anything drawing the sprite with alpha instead.
    Canvas picture() const {
        Canvas c(kFlameSize, kFlameSize);
        const float half = kFlameSize / 2.0f;
        for (int y = 0; y < kFlameSize; ++y)
            for (int x = 0; x < kFlameSize; ++x) {
                const float dx = (x + 0.5f - half) / half, dy = (y + 0.5f - half) / half;
                const float rim = 1.0f - smoothstep(kRimStart, kRimEnd, std::sqrt(dx * dx + dy * dy));
                const Color& l = px[static_cast<size_t>(y) * kFlameSize + x];
                Color out{clamp01(l.r * rim), clamp01(l.g * rim), clamp01(l.b * rim), 0};
                out.a = std::max(out.r, std::max(out.g, out.b));
                c.at(x, y) = out;
            }
        return c;
    }
};

// The sprite's own coordinates: the centre at 0, the edge midpoints at radius 1.
struct Point {
    float x, y;
};
Point spritePoint(int x, int y) {
    const float half = kFlameSize / 2.0f;
    return {(x + 0.5f - half) / half, (y + 0.5f - half) / half};
}
int pixelOf(float s) { return static_cast<int>(std::floor(s * kFlameSize / 2.0f + kFlameSize / 2.0f)); }

// Flame colour by heat 0..1: ember, body, hot, in that order.
Color heatColour(const FlamePalette& p, float heat) {
    if (heat < 0.45f) return mix(p.ember, p.body, smoothstep(0.0f, 0.45f, heat));
    return mix(p.body, p.hot, smoothstep(0.45f, 1.0f, heat));
}

// A soft dot of light, radius in pixels, drawn around a point in sprite coordinates.
void dot(Light& light, float sx, float sy, float radius, const Color& c, float k) {
    const float cx = sx * kFlameSize / 2.0f + kFlameSize / 2.0f, cy = sy * kFlameSize / 2.0f + kFlameSize / 2.0f;
    const int reach = static_cast<int>(std::ceil(radius * 2.5f));
    for (int y = pixelOf(sy) - reach; y <= pixelOf(sy) + reach; ++y)
        for (int x = pixelOf(sx) - reach; x <= pixelOf(sx) + reach; ++x) {
            const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            light.add(x, y, c, k * std::exp(-(dx * dx + dy * dy) / (radius * radius)));
        }
}

// A spark: a short streak of light pointing away from the centre, brightest at its head.
void spark(Light& light, float angle, float from, float length, const Color& c, float k) {
    const float ux = std::cos(angle), uy = std::sin(angle);
    constexpr int steps = 8;
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / steps;
        const float r = from + length * t;
        dot(light, ux * r, uy * r, 0.55f + 0.35f * t, c, k * (0.25f + 0.75f * t) / 2.5f);
    }
    dot(light, ux * (from + length), uy * (from + length), 1.1f, c, k * 0.6f);
}

} // namespace

Canvas burstFlame(const FlamePalette& palette, std::uint64_t seed) {
    Light light;
    const std::uint32_t noiseSeed = static_cast<std::uint32_t>(seed * 7919u + 17u);
    for (int y = 0; y < kFlameSize; ++y)
        for (int x = 0; x < kFlameSize; ++x) {
            const Point p = spritePoint(x, y);
            const float r = std::sqrt(p.x * p.x + p.y * p.y);
            const float angle = std::atan2(p.y, p.x);
            // Ragged edge: the distance from the centre pushed in and out by noise, in lobes and tongues.
            const float lobes = fbm3(p.x * 2.4f, p.y * 2.4f, 0.3f, 4, noiseSeed) - 0.5f;
            const float tongues = fbm3(std::cos(angle) * 2.5f, std::sin(angle) * 2.5f, 2.9f, 3, noiseSeed + 1) - 0.5f;
            const float ragged = r - 0.45f * lobes - 0.35f * tongues * r;
            const float swirl = fbm3(p.x * 5.0f, p.y * 5.0f, 1.7f, 3, noiseSeed + 2);
            const float body = std::pow(clamp01(1.0f - ragged / 0.70f), 0.9f) * clamp01(0.5f + 1.3f * (swirl - 0.3f));
            const float core = std::exp(-r * r / 0.025f);
            const float heat = clamp01(0.85f * body + core);
            light.add(x, y, heatColour(palette, heat), clamp01(2.0f * body) + core);
            // A glow around the flame, broken up like it: particles in a row, like the ship's orbiting
            // flame, still join into one band, and a lone one is not a bare spark.
            const float glow = std::exp(-r * r / 0.22f) * clamp01(0.6f + 2.0f * lobes);
            light.add(x, y, mix(palette.ember, palette.body, 0.5f), 0.6f * glow);
        }
    Rng rng(seed);
    // Sparks thrown out unevenly: a few long streaks, more short ones and loose glints.
    constexpr int sparks = 12;
    for (int i = 0; i < sparks; ++i) {
        const float angle = rng.range(0.0f, 2.0f * kPi);
        const float from = rng.range(0.28f, 0.62f);
        const float length = i < 4 ? rng.range(0.14f, 0.24f) : i < 9 ? rng.range(0.04f, 0.10f) : 0.0f;
        const Color colour = mix(palette.hot, Color{1, 1, 1, 1}, 0.5f);
        if (length > 0.0f)
            spark(light, angle, from, std::min(length, 0.80f - from), colour, rng.range(0.7f, 1.2f));
        else
            dot(light, std::cos(angle) * from, std::sin(angle) * from, 0.8f, colour, rng.range(0.6f, 0.9f));
    }
    // Flecks of hull glowing dull red: dim and small, a few lumps each so none is a clean dot.
    const Color debris{0.42f, 0.07f, 0.03f, 1};
    constexpr int flecks = 7;
    for (int i = 0; i < flecks; ++i) {
        const float angle = rng.range(0.0f, 2.0f * kPi);
        const float r = rng.range(0.56f, 0.80f);
        const float size = rng.range(0.7f, 1.2f);
        for (int lump = 0; lump < 3; ++lump) {
            const float jx = rng.range(-0.03f, 0.03f), jy = rng.range(-0.03f, 0.03f);
            dot(light, std::cos(angle) * r + jx, std::sin(angle) * r + jy, size, mix(debris, palette.ember, 0.2f),
                0.8f);
        }
    }
    return light.picture();
}

Canvas shotSprite(const FlamePalette& palette, const ShotShape& shape) {
    Light light;
    for (int y = 0; y < kFlameSize; ++y)
        for (int x = 0; x < kFlameSize; ++x) {
            const Point p = spritePoint(x, y);
            const float rr = p.x * p.x + p.y * p.y;
            const float core = std::exp(-rr / (shape.core * shape.core));
            const float halo = std::exp(-rr / (shape.halo * shape.halo));
            light.add(x, y, palette.hot, shape.strength * core);
            light.add(x, y, palette.body, shape.strength * 0.55f * halo);
            light.add(x, y, palette.ember, shape.strength * 0.25f * std::exp(-rr / (2.2f * shape.halo * shape.halo)));
        }
    return light.picture();
}

Canvas debrisSprite(const FlamePalette& palette, std::uint64_t seed) {
    Light light;
    Rng rng(seed);
    constexpr int chunks = 4;
    for (int i = 0; i < chunks; ++i) {
        // The first chunk sits near the middle and is the biggest; the others lie around it.
        const float angle = rng.range(0.0f, 2.0f * kPi);
        const float r = i == 0 ? 0.0f : rng.range(0.30f, 0.55f);
        const float cx = std::cos(angle) * r, cy = std::sin(angle) * r;
        const float size = i == 0 ? 2.4f : rng.range(1.0f, 1.6f);
        // A chunk is a few lumps along a slant, so it reads as a torn piece, not a round spark.
        const float slant = rng.range(0.0f, kPi);
        const int lumps = 4;
        for (int lump = 0; lump < lumps; ++lump) {
            const float along = (lump - 1.5f) * size * 0.035f;
            const float jx = rng.range(-0.02f, 0.02f), jy = rng.range(-0.02f, 0.02f);
            const float lx = cx + std::cos(slant) * along + jx, ly = cy + std::sin(slant) * along + jy;
            dot(light, lx, ly, size * 1.3f, palette.ember, 0.9f);
            dot(light, lx, ly, size * 0.8f, palette.body, 0.9f);
            if (lump == 1 || lump == 2) dot(light, lx, ly, size * 0.4f, palette.hot, 1.0f);
        }
    }
    return light.picture();
}

Canvas pickupSign(const FlamePalette& palette, bool ringed, float strength) {
    Light light;
    constexpr float ringRadius = 0.66f, ringWidth = 0.07f;
    const float armLength = ringed ? 0.50f : 0.62f, armWidth = 0.11f;
    for (int y = 0; y < kFlameSize; ++y)
        for (int x = 0; x < kFlameSize; ++x) {
            const Point p = spritePoint(x, y);
            const float r = std::sqrt(p.x * p.x + p.y * p.y);
            // A bar with square-cut ends, soft only at its edges: a medical cross, not a star's flare,
            // which thins out toward its tips.
            auto arm = [&](float along, float across) {
                const float side = smoothstep(armWidth, armWidth * 0.55f, std::fabs(across));
                const float end = smoothstep(armLength, armLength - 0.06f, std::fabs(along));
                return side * end;
            };
            const float cross = std::max(arm(p.x, p.y), arm(p.y, p.x));
            const float core = std::exp(-r * r / 0.02f);
            light.add(x, y, palette.body, strength * cross);
            light.add(x, y, palette.hot, strength * 1.5f * core);
            light.add(x, y, palette.ember, strength * 0.1f * std::exp(-r * r / 0.25f));
            if (ringed) {
                const float offset = (r - ringRadius) / ringWidth;
                light.add(x, y, palette.body, strength * std::exp(-offset * offset));
            }
        }
    return light.picture();
}

Canvas repairOrb(const FlamePalette& palette) {
    Light light;
    constexpr float ringRadius = 0.62f, ringWidth = 0.045f;
    constexpr float armLength = 0.46f, armWidth = 0.035f;
    for (int y = 0; y < kFlameSize; ++y)
        for (int x = 0; x < kFlameSize; ++x) {
            const Point p = spritePoint(x, y);
            const float r = std::sqrt(p.x * p.x + p.y * p.y);
            // A core big and hot enough that a heavy fireball's trail of these reads as a bold red
            // streak against any sky; its red skirt ends well inside the ring.
            const float core = std::exp(-r * r / 0.045f);
            const float skirt = std::exp(-r * r / 0.06f);
            const float glow = std::exp(-r * r / 0.045f);
            const float ringOffset = (r - ringRadius) / ringWidth;
            const float ring = std::exp(-ringOffset * ringOffset);
            // The plus: two thin bars, fading toward their ends, inside the ring.
            auto arm = [&](float along, float across) {
                const float a = std::fabs(along), c = across / armWidth;
                return std::exp(-c * c) * (1.0f - smoothstep(armLength * 0.6f, armLength, a));
            };
            const float plus = std::max(arm(p.x, p.y), arm(p.y, p.x));
            // Dim apart from the core: only the young particles, drawn on top of each other at the
            // pickup, add up to a bright ring and plus; the spread older ones stay a faint haze.
            light.add(x, y, palette.hot, core);
            light.add(x, y, palette.body, 0.7f * skirt + 0.12f * glow + 0.24f * ring);
            light.add(x, y, mix(palette.body, palette.hot, 0.5f), 0.20f * plus);
        }
    return light.picture();
}

} // namespace images
