/*
 * Renders a view of the sky: a flat dark base, nebula light added to it, and stars added last as
 * Gaussian spots. Sky content is placed by direction rather than by pixel, and a ViewPlane links
 * the two: directionAt turns picture fractions into directions for the nebula, and
 * projectDirection turns star directions back into fractions. makeStars knows nothing of any view,
 * so one star list can be drawn through several planes and line up between them. renderSpace
 * drives the whole path and returns the finished canvas.
 */
#include "Space.h"

#include <algorithm>
#include <cmath>

#include "NebulaForms.h"
#include "Noise.h"

namespace images {

Vec3 operator+(const Vec3& a, const Vec3& b) { return Vec3{a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator*(const Vec3& a, float k) { return Vec3{a.x * k, a.y * k, a.z * k}; }
float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A zero vector comes back unchanged instead of being divided by its length.
Vec3 normalized(const Vec3& a) {
    const float l = std::sqrt(dot(a, a));
    return l > 0.0f ? a * (1.0f / l) : a;
}

namespace {

Vec3 cross(const Vec3& a, const Vec3& b) {
    return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

constexpr float kPi = 3.14159265358979f;

// Star colours from cool red through white to blue.
Color starTint(float t) {
    // The limits are cumulative: for a uniform t the four tints get 15, 20, 40 and 25 percent of
    // the stars.
    if (t < 0.15f) return Color{1.0f, 0.72f, 0.55f, 1};
    if (t < 0.35f) return Color{1.0f, 0.9f, 0.75f, 1};
    if (t < 0.75f) return Color{0.95f, 0.97f, 1.0f, 1};
    return Color{0.7f, 0.82f, 1.0f, 1};
}

} // namespace

// The order of the random draws (z, phi, u, size, tint) is part of the result: adding or moving
// one changes every sky made from an existing seed. The count must not be negative, as it is cast
// to size_t for the reservation.
std::vector<Star> makeStars(std::uint64_t seed, int count, float brightest) {
    Rng rng(seed);
    std::vector<Star> stars;
    stars.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Equal steps in z cut a sphere into bands of equal area, so uniform z and phi spread the
        // stars evenly; a uniform latitude would crowd the poles. The max below keeps rounding
        // from handing sqrt a negative number.
        const float z = rng.range(-1.0f, 1.0f);
        const float phi = rng.range(0.0f, 2.0f * kPi);
        const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        Star s;
        s.dir = Vec3{r * std::cos(phi), r * std::sin(phi), z};
        // Most stars are faint; brightness follows a steep power law.
        const float u = rng.uniform();
        // With brightest = 2, u = 0.5 gives about 0.004 + 0.05 + 0.063 = 0.12, while u near 1
        // gives about 2.3. The 0.05 floor keeps the faintest star above splatStar's cut-off at
        // full weight.
        s.brightness = brightest * std::pow(u, 9.0f) + 0.05f + 0.25f * u * u;
        s.size = 0.45f + 0.9f * std::pow(rng.uniform(), 4.0f) + 0.4f * s.brightness / std::max(0.01f, brightest);
        s.tint = starTint(rng.uniform());
        stars.push_back(s);
    }
    return stars;
}

Color spaceBase() { return Color{0.010f, 0.012f, 0.030f, 1.0f}; }

Color nebulaLight(const NebulaScheme& sc, const Vec3& d) {
    const NebulaGas gas = nebulaGas(sc, d);
    const Color body = mix(sc.primary, sc.secondary, gas.tint);
    // The powers separate haze from cores: density 0.5 gives soft 0.35 but core only 0.06, and
    // both reach 1 at density 1. The hot colour therefore shows only in the thickest gas.
    const float soft = std::pow(gas.density, 1.5f);
    const float core = std::pow(gas.density, 4.0f);
    const float k = sc.intensity;
    return Color{k * (body.r * (soft + gas.glow) + sc.hot.r * core), k * (body.g * (soft + gas.glow) + sc.hot.g * core),
                 k * (body.b * (soft + gas.glow) + sc.hot.b * core), 1.0f};
}

// The plane lies at distance 1 along forward, with its origin at the picture's top left corner. Up
// must not be parallel to forward, since their cross product would then be zero and the plane
// would have no width.
ViewPlane perspectiveView(const Vec3& forward, const Vec3& up, float horizontalFovDeg, float aspect) {
    const Vec3 f = normalized(forward);
    // Left-handed like the engine: with y up and looking along -z, +x is on the left.
    const Vec3 right = normalized(cross(up, f));
    const Vec3 trueUp = cross(f, right);
    // Dividing by 360 rather than 180 halves the angle: 90 degrees gives tan 45 = 1, so the plane
    // is 2 wide, and an aspect of 2 makes it 1 high.
    const float tx = std::tan(horizontalFovDeg * kPi / 360.0f);
    const float ty = tx / aspect;
    ViewPlane v;
    v.normal = f;
    v.origin = f + right * (-tx) + trueUp * ty;
    v.across = right * (2.0f * tx);
    v.down = trueUp * (-2.0f * ty);
    return v;
}

namespace {

Vec3 directionAt(const ViewPlane& v, float u, float w) { return v.origin + v.across * u + v.down * w; }

// Where a direction meets the plane, in picture fractions; false when it points away.
bool projectDirection(const ViewPlane& v, const Vec3& d, float& u, float& w) {
    const float along = dot(d, v.normal);
    // Directions behind the plane or almost parallel to it are rejected, because the division by
    // along would flip or explode.
    if (along <= 1e-4f) return false;
    const float nOrigin = dot(v.origin, v.normal); // plane at this distance along the normal
    const Vec3 onPlane = d * (nOrigin / along);
    const Vec3 rel = onPlane + v.origin * -1.0f;
    // Dividing by the squared length turns the dot product into a fraction of the edge. This holds
    // only while across and down are perpendicular. Results outside 0..1 are possible and left to
    // the caller.
    u = dot(rel, v.across) / dot(v.across, v.across);
    w = dot(rel, v.down) / dot(v.down, v.down);
    return true;
}

void splatStar(Canvas& c, float px, float py, const Star& s, float weight) {
    const float b = s.brightness * weight;
    if (b <= 0.003f) return;
    const float sigma = s.size;
    // At three sigma the Gaussian has dropped to about 1 percent, so cutting it there leaves no
    // visible edge.
    const int r = static_cast<int>(std::ceil(sigma * 3.0f));
    const int cx = static_cast<int>(std::floor(px)), cy = static_cast<int>(std::floor(py));
    for (int y = cy - r; y <= cy + r; ++y) {
        for (int x = cx - r; x <= cx + r; ++x) {
            const float dx = x + 0.5f - px, dy = y + 0.5f - py;
            const float k = b * std::exp(-(dx * dx + dy * dy) / (2.0f * sigma * sigma));
            c.addLight(x, y, s.tint, k);
        }
    }
    if (b > 1.6f) {
        // Bright stars get a soft four-point flare.
        const int len = static_cast<int>(8.0f * b);
        for (int i = -len; i <= len; ++i) {
            const float k = 0.25f * b * std::exp(-std::fabs(static_cast<float>(i)) / (0.25f * len + 1.0f));
            c.addLight(cx + i, cy, s.tint, k);
            c.addLight(cx, cy + i, s.tint, k);
        }
    }
}

} // namespace

Canvas renderSpace(int w, int h, const ViewPlane& view, const NebulaScheme* scheme, const DirectionWeight& nebulaWeight,
                   const std::vector<StarLayer>& starLayers) {
    Canvas c(w, h, spaceBase());
    if (scheme) {
        // The clouds are smooth: sample them on a half-resolution lattice whose outer samples lie exactly
        // on the picture's edges (so neighbouring cube faces agree there) and interpolate.
        const int gw = w / 2 + 1, gh = h / 2 + 1;
        // Width and height must be at least 2, otherwise gw - 1 or gh - 1 is zero in the divisions
        // below. A width of 512 gives 257 columns at fractions 0, 1/256, ... 1.
        std::vector<Color> grid(static_cast<size_t>(gw) * gh);
        for (int gy = 0; gy < gh; ++gy) {
            for (int gx = 0; gx < gw; ++gx) {
                const Vec3 d = normalized(
                    directionAt(view, static_cast<float>(gx) / (gw - 1), static_cast<float>(gy) / (gh - 1)));
                const float k = nebulaWeight ? nebulaWeight(d) : 1.0f;
                // A weight of zero skips the noise evaluation altogether, so masked parts of the
                // sky cost little.
                grid[static_cast<size_t>(gy) * gw + gx] = k > 0.0f ? scaled(nebulaLight(*scheme, d), k) : Color{};
            }
        }
        for (int y = 0; y < h; ++y) {
            const float fy = (y + 0.5f) / h * (gh - 1);
            // The min keeps y0 + 1 inside the grid even if rounding pushes fy up to the last row.
            const int y0 = std::min(gh - 2, static_cast<int>(fy));
            const float ty = fy - y0;
            for (int x = 0; x < w; ++x) {
                const float fx = (x + 0.5f) / w * (gw - 1);
                const int x0 = std::min(gw - 2, static_cast<int>(fx));
                const float tx = fx - x0;
                auto g = [&](int ix, int iy) { return grid[static_cast<size_t>(iy) * gw + ix]; };
                const Color top = mix(g(x0, y0), g(x0 + 1, y0), tx);
                const Color bottom = mix(g(x0, y0 + 1), g(x0 + 1, y0 + 1), tx);
                const Color n = mix(top, bottom, ty);
                // Only the colour channels are added to; alpha keeps the 1 of the base.
                Color& p = c.at(x, y);
                p.r += n.r;
                p.g += n.g;
                p.b += n.b;
            }
        }
    }
    for (const StarLayer& layer : starLayers) {
        // The stars pointer of each layer must be set, since it is dereferenced unchecked.
        for (const Star& s : *layer.stars) {
            float u = 0, v = 0;
            if (!projectDirection(view, s.dir, u, v)) continue;
            const float px = u * w, py = v * h;
            // The 12 pixel margin keeps stars whose centre lies just outside the picture, so their
            // glow still spills over its edge.
            if (px < -12 || py < -12 || px > w + 12 || py > h + 12) continue;
            splatStar(c, px, py, s, layer.weight ? layer.weight(s.dir) : 1.0f);
        }
    }
    return c;
}

} // namespace images
