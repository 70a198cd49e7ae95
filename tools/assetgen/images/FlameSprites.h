#pragma once
// The particle sprites of the flames. They are drawn with additive colour, so black is
// transparent and only the light in them shows; each particle is one upright copy.
#include <cstdint>

#include "Raster.h"

namespace images {

constexpr int kFlameSize = 64;

// A flame's colours from its hottest to its coolest light.
struct FlamePalette {
    Color hot;   // the white-hot centre and the sparks
    Color body;  // the flame itself
    Color ember; // its cooling edge
};

// One piece of a burst: a white-hot core in a ragged flame, bright sparks flying out of it and a
// few dim dark-red flecks of debris around it. The seed shapes the flame, sparks and flecks.
Canvas burstFlame(const FlamePalette& palette, std::uint64_t seed);

// One particle of a shot's streak: a hot core in a halo of the shot's own colour. Some hundred of
// them lie on top of each other along the streak, so the core adds up to white and the halo keeps
// its hue at the edges. core and halo are radii in sprite radii; strength scales the whole light.
struct ShotShape {
    float core;
    float halo;
    float strength;
};
Canvas shotSprite(const FlamePalette& palette, const ShotShape& shape);

// Burning wreckage flung from a sinking boss: a few ragged chunks of hull, white-hot where they
// broke and glowing down to dull red at their edges.
Canvas debrisSprite(const FlamePalette& palette, std::uint64_t seed);

// The sign of a pickup: a bold cross with a white-hot centre, ringed when ringed is set. Its
// particles stay on top of each other at the pickup, so the sign is drawn sharp, not as a cloud;
// some hundreds of them add up, so each carries only `strength` of the sign's light.
Canvas pickupSign(const FlamePalette& palette, bool ringed, float strength);

// The glow of a repair pickup: a small white-hot core, a plus across it and a thin clean ring.
// Its young particles lie on top of each other and draw the ring and plus sharp; older ones
// spread and fade into a faint haze, not a cloud of flame.
Canvas repairOrb(const FlamePalette& palette);

} // namespace images
