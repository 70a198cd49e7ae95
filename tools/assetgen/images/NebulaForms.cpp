#include "NebulaForms.h"

#include <algorithm>
#include <cmath>

#include "Noise.h"

namespace images {

namespace {

float fbmAt(const Vec3& p, int octaves, std::uint32_t seed) { return fbm3(p.x, p.y, p.z, octaves, seed); }

// Domain warp: the point pushed along a slow noise field, so shapes curl instead of looking like
// plain noise.
Vec3 warped(const Vec3& p, float amount, std::uint32_t seed) {
    const float wx = fbm3(p.x + 1.7f, p.y + 9.2f, p.z + 3.1f, 3, seed + 11);
    const float wy = fbm3(p.x + 8.3f, p.y + 2.8f, p.z + 7.7f, 3, seed + 23);
    const float wz = fbm3(p.x + 4.1f, p.y + 6.5f, p.z + 1.3f, 3, seed + 37);
    return Vec3{p.x + amount * wx, p.y + amount * wy, p.z + amount * wz};
}

// 1 where the noise crosses its middle value, falling off on both sides: thin lines along the
// noise's contours.
float ridge(float n) { return 1.0f - std::fabs(2.0f * n - 1.0f); }

// Closeness to the band's great circle, 1 on it.
float bandWeight(const NebulaScheme& sc, const Vec3& d, float width) {
    const float h = dot(d, sc.bandNormal);
    return std::exp(-h * h / width);
}

// Angle in radians between d and the scheme's focus.
float angleFromFocus(const NebulaScheme& sc, const Vec3& d) {
    return std::acos(std::clamp(dot(d, sc.focus), -1.0f, 1.0f));
}

// Slow variation between the two body colours.
float bodyTint(const Vec3& p, std::uint32_t seed) {
    return smoothstep(0.35f, 0.65f, fbm3(p.x * 1.3f + 5.0f, p.y * 1.3f, p.z * 1.3f - 2.0f, 3, seed + 71));
}

NebulaGas clouds(const NebulaScheme& sc, const Vec3& d) {
    const Vec3 p = d * sc.scale;
    const std::uint32_t seed = sc.seed;
    const float n = fbmAt(warped(p, 2.2f, seed), 5, seed + 51);
    const float band = std::exp(-std::pow(dot(d, sc.bandNormal), 2.0f) / 0.22f);
    float density = smoothstep(0.36f, 0.80f, n) * (0.25f + 1.0f * band);
    const float dust = smoothstep(0.52f, 0.72f, fbm3(p.x * 2.6f - 3.0f, p.y * 2.6f + 1.0f, p.z * 2.6f, 4, seed + 91));
    density *= 1.0f - 0.65f * dust;
    return {density, bodyTint(p, seed), 0.06f * band};
}

NebulaGas filaments(const NebulaScheme& sc, const Vec3& d) {
    const Vec3 p = d * sc.scale;
    const std::uint32_t seed = sc.seed;
    const float n = fbmAt(warped(p, 1.8f, seed), 5, seed + 51);
    const float strands = std::pow(smoothstep(0.72f, 1.0f, ridge(n)), 2.5f);
    // The strands are lit in patches, more of them along the band.
    const float band = bandWeight(sc, d, 0.3f);
    const float patches = smoothstep(0.3f, 0.6f, fbmAt(p * 0.8f + Vec3{3.0f, -1.0f, 2.0f}, 3, seed + 61));
    const float veil = 0.22f * smoothstep(0.3f, 0.75f, n) * patches * band;
    const float density = strands * patches * (0.3f + 0.9f * band) + veil;
    return {density, bodyTint(p, seed), 0.05f * band};
}

NebulaGas denseCloud(const NebulaScheme& sc, const Vec3& d) {
    const Vec3 p = d * sc.scale;
    const std::uint32_t seed = sc.seed;
    const float t = angleFromFocus(sc, d) / sc.radius; // 0 at the heart, 1 at the nominal edge
    const float body = std::exp(-1.2f * t * t);
    // Billows: the edge of the cloud is torn by the noise, its inside is lumpy and lit unevenly.
    const Vec3 q = warped(p, 1.2f, seed);
    const float n = fbmAt(q, 5, seed + 51);
    const float lumps = fbmAt(q * 2.2f, 4, seed + 53);
    float density = smoothstep(0.15f, 0.85f, body + 0.9f * (n - 0.5f)) * (0.25f + 0.55f * body) * (0.45f + 1.1f * lumps);
    // Dark dust lanes wind through it.
    const float lanes = smoothstep(0.5f, 0.66f, fbmAt(warped(p * 2.0f, 0.8f, seed + 5), 4, seed + 91));
    density *= 1.0f - 0.85f * lanes;
    return {density, bodyTint(p, seed), 0.08f * body};
}

NebulaGas ring(const NebulaScheme& sc, const Vec3& d) {
    const Vec3 p = d * sc.scale;
    const std::uint32_t seed = sc.seed;
    const float angle = angleFromFocus(sc, d);
    // The shell is not round: its radius wanders, and it is made of knots and filaments.
    const float wander = 0.16f * sc.radius * (fbmAt(p * 1.5f, 3, seed + 31) - 0.5f) * 2.0f;
    const float width = 0.18f * sc.radius;
    const float off = (angle - sc.radius - wander) / width;
    const float shell = std::exp(-off * off);
    const float n = fbmAt(warped(p * 1.6f, 1.2f, seed), 5, seed + 51);
    const float knots = 0.45f + 0.8f * smoothstep(0.3f, 0.7f, n);
    const float strands = 0.5f + 0.7f * std::pow(ridge(fbmAt(warped(p * 3.0f, 1.0f, seed + 3), 4, seed + 57)), 4.0f);
    // Faint gas inside the shell and a dim halo outside it.
    const float inside = 0.12f * (1.0f - smoothstep(0.0f, sc.radius, angle)) * smoothstep(0.3f, 0.7f, n);
    const float halo = 0.18f * std::exp(-std::max(0.0f, angle - sc.radius) / (0.5f * sc.radius)) * smoothstep(0.4f, 0.8f, n);
    const float density = shell * knots * strands + inside + halo;
    return {density, smoothstep(-1.0f, 1.0f, off), 0.03f * std::exp(-angle / (2.0f * sc.radius))};
}

NebulaGas wisps(const NebulaScheme& sc, const Vec3& d) {
    const Vec3 p = d * sc.scale;
    const std::uint32_t seed = sc.seed;
    // Long curved strands, each wrapped in a little glow of its own.
    const float n = fbmAt(warped(Vec3{p.x * 0.6f, p.y, p.z * 0.8f}, 1.4f, seed), 4, seed + 51);
    const float r = ridge(n);
    const float strand = std::pow(smoothstep(0.8f, 1.0f, r), 1.5f) + 0.3f * smoothstep(0.45f, 1.0f, r);
    // Only here and there: a coarse noise leaves most of the sky empty.
    const float scatter = smoothstep(0.44f, 0.66f, fbmAt(p * 0.9f + Vec3{-4.0f, 2.0f, 1.0f}, 4, seed + 61));
    return {strand * scatter, bodyTint(p, seed), 0.0f};
}

NebulaGas galaxyBand(const NebulaScheme& sc, const Vec3& d) {
    const Vec3 p = d * sc.scale;
    const std::uint32_t seed = sc.seed;
    const float h = dot(d, sc.bandNormal);
    const float disc = std::exp(-h * h / 0.02f);
    const float bulgeAngle = angleFromFocus(sc, d) / sc.radius;
    const float bulge = std::exp(-bulgeAngle * bulgeAngle) * std::exp(-h * h / 0.06f);
    // Star clouds: the band's light is grainy, countless faint stars in clumps.
    const float grain = smoothstep(0.3f, 0.8f, fbmAt(p * 4.0f, 4, seed + 51));
    const float clumps = smoothstep(0.3f, 0.7f, fbmAt(warped(p, 1.0f, seed), 4, seed + 53));
    // The dark rift: a wavering lane of dust along the middle, broken in places.
    const float laneCentre = 0.03f + 0.08f * (fbmAt(p * 1.2f, 3, seed + 71) - 0.5f);
    const float laneOff = (h - laneCentre) / 0.045f;
    const float rift = std::exp(-laneOff * laneOff) * smoothstep(0.3f, 0.6f, fbmAt(p * 2.5f, 4, seed + 91));
    const float density = (disc * (0.25f + 0.5f * clumps) * (0.6f + 0.5f * grain) + 0.6f * bulge) * (1.0f - 0.85f * rift);
    return {density, std::min(1.0f, bulge * 1.5f), 0.08f * std::exp(-h * h / 0.15f)};
}

} // namespace

NebulaGas nebulaGas(const NebulaScheme& sc, const Vec3& d) {
    switch (sc.form) {
    case NebulaForm::Filaments: return filaments(sc, d);
    case NebulaForm::DenseCloud: return denseCloud(sc, d);
    case NebulaForm::Ring: return ring(sc, d);
    case NebulaForm::Wisps: return wisps(sc, d);
    case NebulaForm::GalaxyBand: return galaxyBand(sc, d);
    case NebulaForm::Clouds: break;
    }
    return clouds(sc, d);
}

} // namespace images
