/*
 * Collects flat convex polygons in faces_ and turns them into a lit, textured triangle mesh. The
 * shape methods only compute rings of corners: box and rod hand theirs to loft, and loft and patch
 * pass every polygon to face, the single place that cleans, orients and stores one. Nothing is
 * lit, mapped or indexed until finish, which reads the stored faces without changing them. Heights
 * and texture positions come from the coordinates at that moment, so any shift belongs before
 * finish.
 */
#include "MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace meshgen {

namespace {

// Newell's normal: robust for slightly uneven polygons.
Vec3 polygonNormal(const Ring& p) {
    Vec3 n;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Vec3& a = p[i];
        const Vec3& b = p[(i + 1) % p.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    // Twice the area vector, with the sign of (p1 - p0) x (p2 - p0) for a convex outline.
    return n;
}

// Compares each corner with the last one kept, then the end with the start, because the outline is
// closed. A quad whose one edge has shrunk to a tip comes out as a triangle, and a ring collapsed
// to a point as a single corner.
Ring withoutRepeats(const Ring& p) {
    Ring out;
    for (const Vec3& v : p) {
        if (!out.empty() && length(v - out.back()) < 1e-4f) continue;
        out.push_back(v);
    }
    while (out.size() > 1 && length(out.front() - out.back()) < 1e-4f) out.pop_back();
    return out;
}

float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

} // namespace

// Outlines with fewer than three distinct corners or almost no area are dropped silently, which is
// what lets loft pass collapsed rings and quads without checking them.
void MeshBuilder::face(const Ring& polygon, Vec3 inside, const Paint& paint) {
    Ring corners = withoutRepeats(polygon);
    if (corners.size() < 3) return;
    Vec3 n = polygonNormal(corners);
    if (length(n) < 1e-6f) return;
    // The normal must point away from the inside point. Corner order and normal are flipped
    // together, since finish takes its winding from the one and its lighting from the other.
    if (dot(n, centroid(corners) - inside) < 0) {
        std::reverse(corners.begin(), corners.end());
        n = n * -1.0f;
    }
    faces_.push_back({corners, normalised(n), paint});
}

void MeshBuilder::loft(const std::vector<Ring>& rings, const Paint& paint) {
    if (rings.size() < 2) return;
    const std::size_t sides = rings.front().size();
    for (std::size_t r = 0; r + 1 < rings.size(); ++r) {
        const Ring& a = rings[r];
        const Ring& b = rings[r + 1];
        Ring both = a;
        both.insert(both.end(), b.begin(), b.end());
        // The reference point is taken per span, not for the whole solid, so a loft may narrow and
        // widen along its length as long as each span is convex.
        const Vec3 inside = centroid(both);
        for (std::size_t i = 0; i < sides; ++i) {
            const std::size_t j = (i + 1) % sides;
            const Ring quad = {a[i], a[j], b[j], b[i]};
            // A quad that is not flat is split so that both halves stay convex.
            const Vec3 n1 = cross(quad[1] - quad[0], quad[2] - quad[0]);
            const Vec3 n2 = cross(quad[2] - quad[0], quad[3] - quad[0]);
            // A near-zero normal means one half has collapsed, as at a tip, so the quad goes to
            // face whole and loses its repeated corner there. Otherwise the halves count as flat
            // when their normals differ by less than about 1.8 degrees.
            const bool flat = length(n1) < 1e-6f || length(n2) < 1e-6f ||
                              dot(normalised(n1), normalised(n2)) > 0.9995f;
            if (flat) {
                face(quad, inside, paint);
            } else {
                face({quad[0], quad[1], quad[2]}, inside, paint);
                face({quad[0], quad[2], quad[3]}, inside, paint);
            }
        }
        // Only the outer ends are capped; inner rings would leave hidden faces. With just two
        // rings, both caps come from the same pass.
        if (r == 0) face(a, inside, paint);
        if (r + 2 == rings.size()) face(b, inside, paint);
    }
}

// Low and high may be swapped on an axis, as when callers mirror a part by a factor of -1, because
// loft orients each side from the middle of the box.
void MeshBuilder::box(Vec3 low, Vec3 high, const Paint& paint) {
    const Ring front = {{low.x, low.y, low.z}, {high.x, low.y, low.z}, {high.x, high.y, low.z}, {low.x, high.y, low.z}};
    const Ring back = {{low.x, low.y, high.z}, {high.x, low.y, high.z}, {high.x, high.y, high.z}, {low.x, high.y, high.z}};
    loft({front, back}, paint);
}

void MeshBuilder::patch(Vec3 low, Vec3 high, Vec3 outward, const Paint& paint) {
    const float ax = std::fabs(outward.x), ay = std::fabs(outward.y), az = std::fabs(outward.z);
    Ring quad;
    if (ax >= ay && ax >= az) {
        // Unlike in box, the order of low and high matters here, since the sign of outward picks
        // which of them holds the face.
        const float x = outward.x > 0 ? high.x : low.x;
        quad = {{x, low.y, low.z}, {x, high.y, low.z}, {x, high.y, high.z}, {x, low.y, high.z}};
    } else if (ay >= az) {
        const float y = outward.y > 0 ? high.y : low.y;
        quad = {{low.x, y, low.z}, {high.x, y, low.z}, {high.x, y, high.z}, {low.x, y, high.z}};
    } else {
        const float z = outward.z > 0 ? high.z : low.z;
        quad = {{low.x, low.y, z}, {high.x, low.y, z}, {high.x, high.y, z}, {low.x, high.y, z}};
    }
    // A flat patch has no interior, so a point one outward vector behind it stands in for one.
    face(quad, centroid(quad) - outward, paint);
}

void MeshBuilder::rod(Vec3 a, Vec3 b, float ra, float rb, int sides, const Paint& paint) {
    const Vec3 axis = normalised(b - a);
    // The helper must not run nearly parallel to the axis, or the cross product would vanish. Rods
    // within about 26 degrees of vertical therefore use x instead of y.
    const Vec3 helper = std::fabs(axis.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    const Vec3 side = normalised(cross(axis, helper));
    const Vec3 up = cross(side, axis);
    Ring ringA, ringB;
    for (int i = 0; i < sides; ++i) {
        // The half step puts a flat side, not a corner, toward the side vector: four sides give
        // corners at 45, 135, 225 and 315 degrees.
        const float t = 6.28318530718f * (static_cast<float>(i) + 0.5f) / static_cast<float>(sides);
        const Vec3 dir = side * std::cos(t) + up * std::sin(t);
        ringA.push_back(a + dir * ra);
        ringB.push_back(b + dir * rb);
    }
    loft({ringA, ringB}, paint);
}

std::size_t MeshBuilder::triangleCount() const {
    std::size_t count = 0;
    // A fan over n corners has n - 2 triangles, so a box counts 12. The subtraction cannot wrap
    // because face stores no outline under three corners.
    for (const Face& f : faces_) count += f.corners.size() - 2;
    return count;
}

MeshData MeshBuilder::finish() const {
    float lowY = std::numeric_limits<float>::max();
    float highY = std::numeric_limits<float>::lowest();
    for (const Face& f : faces_)
        for (const Vec3& p : f.corners) {
            lowY = std::min(lowY, p.y);
            highY = std::max(highY, p.y);
        }
    // The lower limit avoids dividing by zero when all corners share one height.
    const float spanY = std::max(1e-3f, highY - lowY);
    const Vec3 fill = normalised({-key_.x, -0.3f, -key_.z});

    MeshData mesh;
    for (const Face& f : faces_) {
        const bool isGlow = f.paint.finish == Finish::Glow;
        float shade = 1.0f;
        if (!isGlow) {
            const float diffuse = std::max(0.0f, dot(f.normal, key_));
            const float back = std::max(0.0f, dot(f.normal, fill));
            // Faces seen edge-on from above get a rim so that outlines read against dark space.
            const float rim = 1.0f - std::fabs(f.normal.y);
            // With a key light of (0.3, 1, 0.45), a face pointing straight up gets 0.46 + 0.56 *
            // 0.88, about 0.95, and one pointing straight down about 0.55 from the base and the
            // fill.
            shade = 0.46f + 0.56f * diffuse + 0.16f * back + 0.10f * rim;
        }
        // Dominant axis of the face picks the texture projection, so panels keep their size.
        const float ax = std::fabs(f.normal.x), ay = std::fabs(f.normal.y), az = std::fabs(f.normal.z);
        // Must be read before this face's corners are added, as its triangles count from here.
        const std::uint32_t first = static_cast<std::uint32_t>(mesh.vertices.size());
        for (const Vec3& p : f.corners) {
            MeshVertex v;
            v.position = p;
            v.normal = f.normal;
            float s = shade;
            if (!isGlow) s *= 0.80f + 0.20f * ((p.y - lowY) / spanY);
            // Shade can pass 1 on faces turned to the key light, hence the clamp.
            v.colour = {clamp01(f.paint.colour.r * s), clamp01(f.paint.colour.g * s), clamp01(f.paint.colour.b * s)};
            if (ax >= ay && ax >= az) {
                v.u = p.z / tile_;
                v.v = -p.y / tile_;
            } else if (ay >= az) {
                v.u = p.x / tile_;
                v.v = p.z / tile_;
            } else {
                v.u = p.x / tile_;
                v.v = -p.y / tile_;
            }
            mesh.vertices.push_back(v);
        }
        auto& list = isGlow ? mesh.glowTriangles : mesh.hullTriangles;
        // Fans out from corner 0, so a quad gives (0, 1, 2) and (0, 2, 3). This relies on convex
        // outlines and keeps the winding set by face.
        for (std::size_t i = 1; i + 1 < f.corners.size(); ++i)
            list.push_back({first, first + static_cast<std::uint32_t>(i), first + static_cast<std::uint32_t>(i + 1)});
    }
    return mesh;
}

void MeshBuilder::shift(Vec3 by) {
    // Moving a face leaves its normal valid, so only corners change. Faces added afterwards are
    // not moved.
    for (Face& f : faces_) f.corners = translated(f.corners, by);
}

} // namespace meshgen
