#pragma once
#include <cmath>
#include <vector>

namespace meshgen {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float length(Vec3 a) { return std::sqrt(dot(a, a)); }
inline Vec3 normalised(Vec3 a) {
    const float l = length(a);
    return l > 0 ? a * (1.0f / l) : Vec3{0, 1, 0};
}

inline Vec3 centroid(const std::vector<Vec3>& points) {
    Vec3 sum;
    for (const Vec3& p : points) sum = sum + p;
    return points.empty() ? sum : sum * (1.0f / static_cast<float>(points.size()));
}

using Ring = std::vector<Vec3>;

// A closed cross-section in the plane z = const, listed around its outline.
// Eight corners: flat top and bottom, bevelled shoulders; `shoulder` is the fraction of the
// half width kept at the top and bottom faces.
inline Ring hullSection(float z, float halfWidth, float top, float bottom, float shoulder = 0.6f, float cx = 0,
                        float cy = 0) {
    const float mid = (top + bottom) * 0.5f;
    const float w = halfWidth;
    const float s = halfWidth * shoulder;
    const float upper = mid + (top - mid) * 0.55f;
    const float lower = mid + (bottom - mid) * 0.55f;
    return {{cx - s, cy + top, z},  {cx + s, cy + top, z},    {cx + w, cy + upper, z}, {cx + w, cy + lower, z},
            {cx + s, cy + bottom, z}, {cx - s, cy + bottom, z}, {cx - w, cy + lower, z}, {cx - w, cy + upper, z}};
}

// A regular polygon around the z axis line through (cx, cy), first corner at angle `phase`.
inline Ring roundSection(float z, float rx, float ry, int sides, float cx = 0, float cy = 0, float phase = 0) {
    Ring ring;
    for (int i = 0; i < sides; ++i) {
        const float a = phase + 6.28318530718f * static_cast<float>(i) / static_cast<float>(sides);
        ring.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a), z});
    }
    return ring;
}

// Maps a ring built along z onto another axis: (x, y, z) -> (x, z, y) stands it upright.
inline Ring swapYZ(Ring ring) {
    for (Vec3& p : ring) std::swap(p.y, p.z);
    return ring;
}
inline Ring swapXZ(Ring ring) {
    for (Vec3& p : ring) std::swap(p.x, p.z);
    return ring;
}
inline Ring mirrorX(Ring ring) {
    for (Vec3& p : ring) p.x = -p.x;
    return ring;
}
inline Ring translated(Ring ring, Vec3 by) {
    for (Vec3& p : ring) p = p + by;
    return ring;
}
// Turns a ring about the y axis by `radians` (counter-clockwise seen from above with x right, z down).
inline Ring rotatedY(Ring ring, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    for (Vec3& p : ring) p = {p.x * c + p.z * s, p.y, -p.x * s + p.z * c};
    return ring;
}

} // namespace meshgen
