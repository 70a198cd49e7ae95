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

// One sky per stage, each its own colour and its own kind of nebula, so a new stage is seen at once
// to be a new place. The features sit where the camera looks (toward -z, the front face) and keep
// off the top and back, which all stages share.
NebulaScheme stageScheme(int stage) {
    NebulaScheme s;
    switch (stage) {
    case 1: // blue filaments
        s.primary = Color{0.08f, 0.22f, 0.70f, 1};
        s.secondary = Color{0.10f, 0.38f, 0.72f, 1};
        s.hot = Color{0.42f, 0.66f, 1.0f, 1};
        s.bandNormal = normalized(Vec3{0.3f, 1.0f, 0.2f});
        s.intensity = 1.0f;
        s.scale = 1.9f;
        s.seed = 101;
        s.form = NebulaForm::Filaments;
        break;
    case 2: // a dense green cloud
        s.primary = Color{0.05f, 0.42f, 0.22f, 1};
        s.secondary = Color{0.08f, 0.46f, 0.34f, 1};
        s.hot = Color{0.62f, 1.0f, 0.72f, 1};
        s.bandNormal = normalized(Vec3{-0.5f, 1.0f, 0.4f});
        s.intensity = 0.75f;
        s.scale = 2.2f;
        s.seed = 202;
        s.form = NebulaForm::DenseCloud;
        s.focus = normalized(Vec3{0.45f, -0.25f, -1.0f});
        s.radius = 0.62f;
        break;
    case 3: // a red ring
        s.primary = Color{0.62f, 0.05f, 0.12f, 1};
        s.secondary = Color{0.66f, 0.10f, 0.08f, 1};
        s.hot = Color{1.0f, 0.42f, 0.45f, 1};
        s.bandNormal = normalized(Vec3{0.6f, 1.0f, -0.3f});
        s.intensity = 1.1f;
        s.scale = 2.4f;
        s.seed = 303;
        s.form = NebulaForm::Ring;
        s.focus = normalized(Vec3{-0.32f, 0.04f, -1.0f});
        s.radius = 0.42f;
        break;
    case 4: // the golden band of a galaxy
        s.primary = Color{0.50f, 0.44f, 0.12f, 1};
        s.secondary = Color{0.60f, 0.54f, 0.22f, 1};
        s.hot = Color{1.0f, 0.92f, 0.55f, 1};
        s.bandNormal = normalized(Vec3{0.35f, 1.0f, -0.25f});
        s.intensity = 0.9f;
        s.scale = 2.6f;
        s.seed = 404;
        s.form = NebulaForm::GalaxyBand;
        s.focus = normalized(Vec3{-0.2f, 0.0f, -1.0f});
        s.radius = 0.35f;
        break;
    default: // magenta wisps
        s.primary = Color{0.58f, 0.08f, 0.52f, 1};
        s.secondary = Color{0.42f, 0.08f, 0.62f, 1};
        s.hot = Color{1.0f, 0.62f, 0.96f, 1};
        s.bandNormal = normalized(Vec3{0.1f, 1.0f, 0.7f});
        s.intensity = 0.85f;
        s.scale = 3.2f;
        s.seed = 505;
        s.form = NebulaForm::Wisps;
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
