#pragma once
#include <cstdint>

namespace images {

// A small deterministic generator (splitmix64): the same seed gives the same pictures everywhere.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    float uniform(); // [0, 1)
    float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }

private:
    std::uint64_t state_;
};

// Smooth value noise in [0, 1] and its fractal sum (octaves halve in amplitude).
float valueNoise3(float x, float y, float z, std::uint32_t seed);
float fbm3(float x, float y, float z, int octaves, std::uint32_t seed);

} // namespace images
