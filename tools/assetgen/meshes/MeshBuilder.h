#pragma once
#include "Geometry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace meshgen {

struct Colour {
    float r = 1, g = 1, b = 1;
};

// Hull faces are textured with panel lines and shaded by a fixed light baked into their vertex
// colours (the game draws with lighting off); glow faces are flat, full-bright colour.
enum class Finish { Hull, Glow };

struct Paint {
    Colour colour;
    Finish finish = Finish::Hull;
};

inline Paint hull(float r, float g, float b) { return {{r, g, b}, Finish::Hull}; }
inline Paint glow(float r, float g, float b) { return {{r, g, b}, Finish::Glow}; }

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Colour colour;
    float u = 0, v = 0;
};

using Triangle = std::array<std::uint32_t, 3>;

// The finished mesh: every face has its own vertices (flat shading); triangles are wound so that
// (b - a) x (c - a) points out of the solid, which is the engine's front side.
struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<Triangle> hullTriangles;
    std::vector<Triangle> glowTriangles;
};

// Builds a mesh out of closed convex pieces. Each face is wound from the inside point of its piece,
// so callers list corners in any order around the outline and never think about winding.
class MeshBuilder {
public:
    // textureTile: model units covered by one repeat of the hull texture. keyLight: direction
    // toward the light in model space; put it on the side the camera mostly sees.
    MeshBuilder(float textureTile, Vec3 keyLight) : tile_(textureTile), key_(normalised(keyLight)) {}

    // One convex polygon facing away from `inside`.
    void face(const Ring& polygon, Vec3 inside, const Paint& paint);

    // A solid swept through the rings (all with the same corner count), capped at both ends.
    // Each span between two rings must be convex; a ring may collapse to a point (a tip).
    void loft(const std::vector<Ring>& rings, const Paint& paint);

    void box(Vec3 low, Vec3 high, const Paint& paint);
    // One side of that box only, the one facing along `outward` (an axis direction): for lamps,
    // windows and markings laid on a surface, seen from one side, at a sixth of a box's faces.
    void patch(Vec3 low, Vec3 high, Vec3 outward, const Paint& paint);
    // A round rod from a to b (radii ra, rb) along any axis.
    void rod(Vec3 a, Vec3 b, float ra, float rb, int sides, const Paint& paint);

    // Moves everything built so far, to put the model's origin where the game expects it.
    void shift(Vec3 by);

    std::size_t triangleCount() const;

    // Bakes the colours: the key light, a weak fill from the opposite side, darker toward the keel.
    MeshData finish() const;

private:
    struct Face {
        Ring corners;
        Vec3 normal;
        Paint paint;
    };
    float tile_;
    Vec3 key_;
    std::vector<Face> faces_;
};

} // namespace meshgen
