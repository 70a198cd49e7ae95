#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "Raster.h"

namespace images {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};
Vec3 operator+(const Vec3& a, const Vec3& b);
Vec3 operator*(const Vec3& a, float k);
float dot(const Vec3& a, const Vec3& b);
Vec3 normalized(const Vec3& a);

// The shape the gas of a nebula takes on the sky.
enum class NebulaForm {
    Clouds,     // curling clouds gathered along the band
    Filaments,  // thin bright strands in patches, thickest along the band
    DenseCloud, // one thick cloud around the focus, cut by dark dust lanes
    Ring,       // a clumpy shell of gas, seen as a ring of the given radius around the focus
    Wisps,      // small thin wisps scattered over the whole sky
    GalaxyBand, // the disc of a galaxy seen from inside: a narrow band, its bulge at the focus, a dark rift
};

// Colours and shape of one nebula: the look of one stage's sky or of a screen's backdrop.
struct NebulaScheme {
    Color primary;   // the body of the clouds
    Color secondary; // the second hue mixed in by a slow noise
    Color hot;       // the bright cores
    Vec3 bandNormal; // the clouds gather along the great circle with this normal
    float intensity = 1.0f;
    float scale = 2.2f; // noise frequency on the unit sphere
    std::uint32_t seed = 1;
    NebulaForm form = NebulaForm::Clouds;
    Vec3 focus{0, 0, -1}; // unit direction: the centre of a dense cloud, a ring or a galaxy's bulge
    float radius = 0.5f;  // angular size of that feature, radians
};

struct Star {
    Vec3 dir;
    float brightness = 0;
    float size = 0; // Gaussian radius in pixels
    Color tint;
};

// Stars spread evenly over the sphere, a few of them bright; more of them near the band.
std::vector<Star> makeStars(std::uint64_t seed, int count, float brightest);

// The dark colour of empty space, the same in every sky so shared faces meet cleanly.
Color spaceBase();
// Nebula light (to add to the base) in direction d (unit length).
Color nebulaLight(const NebulaScheme& scheme, const Vec3& d);

// A flat picture plane in direction space: pixel (px, py) of a w x h picture looks along
// origin + across * (px / w) + down * (py / h). Cube faces and perspective views are both planes.
struct ViewPlane {
    Vec3 normal, origin, across, down;
};
ViewPlane perspectiveView(const Vec3& forward, const Vec3& up, float horizontalFovDeg, float aspect);

using DirectionWeight = std::function<float(const Vec3&)>;

struct StarLayer {
    const std::vector<Star>* stars = nullptr;
    DirectionWeight weight; // empty: full strength everywhere
};

// Renders base + nebula (weighted per direction; an empty weight is 1) + star layers; opaque.
// A null scheme draws no nebula.
Canvas renderSpace(int w, int h, const ViewPlane& view, const NebulaScheme* scheme, const DirectionWeight& nebulaWeight,
                   const std::vector<StarLayer>& starLayers);

} // namespace images
