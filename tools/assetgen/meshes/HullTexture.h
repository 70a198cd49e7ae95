#pragma once
#include "ImageFile.h"

#include <cstdint>

namespace meshgen {

// A tiling, light picture of hull plates: plates in three tones, dark joints with a lit and a
// shadowed bevel, hatches, vent grilles, rivet rows, access ports, warning bands and wear. Vertex
// colours tint and shade it.
assetkit::Image makeHullTexture(int size, std::uint32_t seed);

} // namespace meshgen
