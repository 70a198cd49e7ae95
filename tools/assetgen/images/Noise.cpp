/*
 * Supplies the generator's repeatable randomness: a 64-bit sequence for scattered values, and a
 * noise field that is a pure function of position and seed. fbm3 sums octaves of valueNoise3,
 * which blends hashed values from the eight corners of a lattice cell.
 */
#include "Noise.h"

#include <cmath>

namespace images {

std::uint64_t Rng::next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The top 24 bits fit a float exactly, so the largest result is 1 - 2^-24 and 1 is never returned.
float Rng::uniform() { return static_cast<float>(next() >> 40) / static_cast<float>(1ull << 24); }

namespace {

float latticeValue(std::int32_t x, std::int32_t y, std::int32_t z, std::uint32_t seed) {
    std::uint32_t h = seed * 0x27d4eb2du;
    h ^= static_cast<std::uint32_t>(x) * 0x8da6b343u;
    h ^= static_cast<std::uint32_t>(y) * 0xd8163841u;
    h ^= static_cast<std::uint32_t>(z) * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0xFFFFFF);
}

float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
float lerp(float a, float b, float t) { return a + (b - a) * t; }

} // namespace

float valueNoise3(float x, float y, float z, std::uint32_t seed) {
    // floor, unlike a plain cast, keeps cells continuous below zero: x = -0.3 gives cell -1 and
    // offset 0.7.
    const float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    const auto ix = static_cast<std::int32_t>(fx), iy = static_cast<std::int32_t>(fy),
               iz = static_cast<std::int32_t>(fz);
    const float tx = fade(x - fx), ty = fade(y - fy), tz = fade(z - fz);
    auto v = [&](int dx, int dy, int dz) { return latticeValue(ix + dx, iy + dy, iz + dz, seed); };
    const float x00 = lerp(v(0, 0, 0), v(1, 0, 0), tx);
    const float x10 = lerp(v(0, 1, 0), v(1, 1, 0), tx);
    const float x01 = lerp(v(0, 0, 1), v(1, 0, 1), tx);
    const float x11 = lerp(v(0, 1, 1), v(1, 1, 1), tx);
    return lerp(lerp(x00, x10, ty), lerp(x01, x11, ty), tz);
}

float fbm3(float x, float y, float z, int octaves, std::uint32_t seed) {
    float sum = 0.0f, amp = 0.5f, norm = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * valueNoise3(x, y, z, seed + static_cast<std::uint32_t>(i) * 101u);
        norm += amp;
        amp *= 0.5f;
        // Rotate-and-scale between octaves hides the lattice directions.
        const float nx = 1.6f * x + 1.2f * z + 17.3f;
        // The x/z rows have length 2 (1.6, 1.2), matching y's factor, so frequency doubles evenly
        // on all axes.
        const float ny = 2.0f * y - 5.1f;
        const float nz = -1.2f * x + 1.6f * z + 3.7f;
        x = nx;
        y = ny;
        z = nz;
    }
    // Dividing by the summed amplitudes (0.875 for three octaves) keeps the result in 0..1;
    // octaves must be at least 1.
    return sum / norm;
}

} // namespace images
