#pragma once
#include "Space.h"

namespace images {

// The gas of a nebula in one direction: how dense it is (0..1, rarely a little more), which of the
// scheme's two body colours it leans to (0 primary, 1 secondary) and the faint diffuse light around it.
struct NebulaGas {
    float density = 0;
    float tint = 0;
    float glow = 0;
};

// The gas of the scheme's form in direction d (unit length).
NebulaGas nebulaGas(const NebulaScheme& scheme, const Vec3& d);

} // namespace images
