#include <algorithm>
#include <cmath>
#include <string>

#include "Assets.h"
#include "Space.h"

namespace images {

namespace {

constexpr int kFaceSize = 512;

// The engine's sky box faces as planes in direction space (which picture pixel looks where).
const ViewPlane kFront{{0, 0, -1}, {1, 1, -1}, {-2, 0, 0}, {0, -2, 0}};
const ViewPlane kPlusX{{1, 0, 0}, {1, 1, 1}, {0, 0, -2}, {0, -2, 0}};    // the "left" slot, picture named right
const ViewPlane kMinusX{{-1, 0, 0}, {-1, 1, -1}, {0, 0, 2}, {0, -2, 0}}; // the "right" slot, picture named left
const ViewPlane kBottom{{0, -1, 0}, {1, -1, 1}, {0, 0, -2}, {-2, 0, 0}};
const ViewPlane kBack{{0, 0, 1}, {-1, 1, 1}, {2, 0, 0}, {0, -2, 0}};

// One colour scheme per stage.
NebulaScheme stageScheme(int stage) {
    NebulaScheme s;
    switch (stage) {
    case 1: // blue and violet with warm cores
        s = {Color{0.10f, 0.18f, 0.55f, 1}, Color{0.45f, 0.16f, 0.55f, 1}, Color{1.0f, 0.65f, 0.35f, 1},
             normalized(Vec3{0.3f, 1.0f, 0.2f}), 0.9f, 2.0f, 101};
        break;
    case 2: // teal and green
        s = {Color{0.05f, 0.38f, 0.40f, 1}, Color{0.12f, 0.45f, 0.16f, 1}, Color{0.75f, 1.0f, 0.7f, 1},
             normalized(Vec3{-0.5f, 1.0f, 0.4f}), 0.85f, 2.4f, 202};
        break;
    case 3: // red and ember orange
        s = {Color{0.55f, 0.08f, 0.06f, 1}, Color{0.60f, 0.26f, 0.05f, 1}, Color{1.0f, 0.8f, 0.45f, 1},
             normalized(Vec3{0.6f, 1.0f, -0.3f}), 0.85f, 2.1f, 303};
        break;
    case 4: // amber dust and brown
        s = {Color{0.50f, 0.34f, 0.10f, 1}, Color{0.30f, 0.16f, 0.10f, 1}, Color{0.75f, 0.55f, 0.28f, 1},
             normalized(Vec3{-0.2f, 1.0f, -0.6f}), 0.7f, 2.7f, 404};
        break;
    default: // magenta and deep blue
        s = {Color{0.55f, 0.10f, 0.45f, 1}, Color{0.14f, 0.12f, 0.60f, 1}, Color{1.0f, 0.7f, 1.0f, 1},
             normalized(Vec3{0.1f, 1.0f, 0.7f}), 0.95f, 2.3f, 505};
        break;
    }
    return s;
}

// The top and back share one picture in every sky, so a stage's own clouds and stars thin out toward
// them and the faces meet on plain space. The measure is the cube's own: 1 on the edge of that face.
float awayFromSharedFaces(const Vec3& d) {
    const float towardTop = d.y / std::max(1e-4f, std::max(std::fabs(d.x), std::fabs(d.z)));
    const float towardBack = d.z / std::max(1e-4f, std::max(std::fabs(d.x), std::fabs(d.y)));
    return (1.0f - smoothstep(0.55f, 0.97f, towardTop)) * (1.0f - smoothstep(0.55f, 0.97f, towardBack));
}

} // namespace

void addSkyBoxes(std::vector<Asset>& out) {
    const std::vector<Star> shared = makeStars(7001, 5200, 1.7f);
    // The shared picture is used for both the top and the back; render it as the back.
    out.push_back({"skybox_wtf.jpg", renderSpace(kFaceSize, kFaceSize, kBack, nullptr, nullptr, {{&shared, {}}}), true});
    for (int stage = 1; stage <= 5; ++stage) {
        const NebulaScheme scheme = stageScheme(stage);
        const std::vector<Star> own = makeStars(8000 + static_cast<std::uint64_t>(stage), 2600, 2.0f);
        const std::vector<StarLayer> layers{{&shared, {}}, {&own, awayFromSharedFaces}};
        const std::string n = std::to_string(stage);
        const struct {
            const char* name;
            const ViewPlane* plane;
        } faces[] = {{"skybox_mid", &kFront}, {"skybox_right", &kPlusX}, {"skybox_left", &kMinusX},
                     {"skybox_floor", &kBottom}};
        for (const auto& f : faces)
            out.push_back({std::string(f.name) + n + ".jpg",
                           renderSpace(kFaceSize, kFaceSize, *f.plane, &scheme, awayFromSharedFaces, layers), true});
    }
}

} // namespace images
