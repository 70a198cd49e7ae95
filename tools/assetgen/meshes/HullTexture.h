#pragma once
#include "ImageFile.h"

#include <cstdint>

namespace meshgen {

// A tiling, near-white picture of hull plates: panels of slightly different brightness, dark seams
// with a lit lip, a few vents and rivet rows. Vertex colours tint and shade it.
assetkit::Image makeHullTexture(int size, std::uint32_t seed);

} // namespace meshgen
