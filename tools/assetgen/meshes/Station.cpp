#include "ShipModels.h"

#include <cmath>
#include <iterator>
#include <vector>

namespace meshgen {

namespace {
constexpr float kQuarterTurn = 1.57079632679f;
constexpr float kFullTurn = 6.28318530718f;

// A ring around the y axis at height y: roundSection stands upright by swapping y and z.
Ring level(float y, float radius, int sides, float phase = 0) { return swapYZ(roundSection(y, radius, radius, sides, 0, 0, phase)); }

// The outline of an arm's fork (model units): at height y it reaches from nearR to farR out along
// the arm. It stays within the fork's hit spheres (radius 150, centred 650 out at 150 up and down
// and 600 out at 250 up and down) and spans nearly all of them at the heights the shot plane cuts.
struct ForkLevel {
    float y, nearR, farR;
};
constexpr ForkLevel kForkOutline[] = {{-375, 520, 680}, {-300, 465, 735}, {-200, 465, 785},
                                      {-150, 495, 795}, {0, 530, 720},    {150, 495, 795},
                                      {200, 465, 785},  {300, 465, 735},  {375, 520, 680}};

ForkLevel forkAt(float y) {
    for (auto f = std::begin(kForkOutline); std::next(f) != std::end(kForkOutline); ++f) {
        const ForkLevel& above = *std::next(f);
        if (y > above.y) continue;
        const float t = (y - f->y) / (above.y - f->y);
        return {y, f->nearR + (above.nearR - f->nearR) * t, f->farR + (above.farR - f->farR) * t};
    }
    return kForkOutline[std::size(kForkOutline) - 1];
}
} // namespace

void ringBlock(MeshBuilder& mesh, float angle0, float angle1, float innerRadius, float outerRadius, float low,
               float high, const Paint& paint) {
    auto quad = [&](float a) {
        const float c = std::cos(a), s = std::sin(a);
        return Ring{{innerRadius * c, low, innerRadius * s},
                    {outerRadius * c, low, outerRadius * s},
                    {outerRadius * c, high, outerRadius * s},
                    {innerRadius * c, high, innerRadius * s}};
    };
    mesh.loft({quad(angle0), quad(angle1)}, paint);
}

// The stage 5 station core: a domed drum with four arms along the model axes (the fight turns the
// hit spheres with the core: arm k points along -x turned by 90k degrees). The fight's shot plane
// cuts the core anywhere from 3.5 world units below its middle to 4 above, so there the drum keeps
// inside its two hit spheres, and each arm ends in an upright fork as long as its fork spheres
// reach (9.3 to 15.9 units out at the cutting heights) and a lit pod at 16.
MeshBuilder buildStationCore() {
    MeshBuilder mesh(400.0f, {0.3f, 1.0f, 0.5f});
    const Paint plating = hull(0.76f, 0.78f, 0.82f);
    const Paint domePaint = hull(0.66f, 0.70f, 0.78f);
    const Paint dish = hull(0.90f, 0.92f, 0.95f);
    const Paint armPaint = hull(0.50f, 0.58f, 0.74f);
    const Paint forkPaint = hull(0.62f, 0.66f, 0.74f);
    const Paint forkPanel = hull(0.26f, 0.33f, 0.52f);
    const Paint metal = hull(0.44f, 0.46f, 0.50f);
    const Paint band = glow(0.55f, 0.85f, 1.0f);
    const Paint beacon = glow(1.0f, 0.35f, 0.25f);
    const Paint lamp = glow(1.0f, 0.85f, 0.5f);

    // The drum rounds off with the hit spheres above and below the band; the domes beyond are
    // never in the shot plane while the station fights.
    const float step = kFullTurn / 32.0f; // half a face of the 16-sided drum
    mesh.loft({level(-390, 50, 16, step), level(-300, 140, 16, step), level(-220, 183, 16, step),
               level(-175, 216, 16, step), level(-125, 238, 16, step), level(-50, 250, 16, step),
               level(50, 250, 16, step), level(125, 238, 16, step), level(175, 216, 16, step),
               level(220, 183, 16, step), level(300, 140, 16, step), level(390, 50, 16, step)},
              plating);
    // Crown of the upper dome: a darker cap, a mast with a dish and four aerials; a docking spire
    // under the lower dome. Both lie beyond the heights the shots reach.
    mesh.loft({level(300, 142, 16, step), level(360, 90, 16, step), level(392, 46, 16, step)}, domePaint);
    mesh.loft({level(-300, 142, 16, step), level(-360, 90, 16, step), level(-392, 46, 16, step)}, domePaint);
    mesh.rod({0, 390, 0}, {0, 470, 0}, 14, 8, 6, metal);
    mesh.rod({-10, 430, 0}, {26, 446, 0}, 40, 40, 8, dish);
    for (int i = 0; i < 4; ++i) {
        const float a = kFullTurn * (static_cast<float>(i) + 0.5f) / 4.0f;
        const float c = std::cos(a), s = std::sin(a);
        mesh.rod({c * 70, 370, s * 70}, {c * 96, 452, s * 96}, 3, 2, 4, metal);
        mesh.box({c * 96 - 4, 448, s * 96 - 4}, {c * 96 + 4, 456, s * 96 + 4}, beacon);
    }
    mesh.rod({0, -390, 0}, {0, -450, 0}, 30, 12, 6, metal);
    mesh.box({-6, -456, -6}, {6, -448, 6}, lamp);
    // Rings of ports round both domes.
    for (int i = 0; i < 16; ++i) {
        const float a = kFullTurn * static_cast<float>(i) / 16.0f;
        ringBlock(mesh, a - 0.08f, a + 0.08f, 150, 160, 270, 282, lamp);
        ringBlock(mesh, a - 0.08f, a + 0.08f, 150, 160, -282, -270, band);
    }
    // Lit window band in eight pieces around the middle.
    for (int i = 0; i < 8; ++i) {
        const float a = kFullTurn * static_cast<float>(i) / 8.0f + kFullTurn / 32.0f;
        ringBlock(mesh, a, a + kFullTurn / 16.0f, 240, 256, -24, 24, band);
    }

    // Two rows of windows, one on each drum face above and below the band.
    for (int i = 0; i < 16; ++i) {
        const float a = kFullTurn * static_cast<float>(i) / 16.0f;
        for (float y : {100.0f, -125.0f}) ringBlock(mesh, a - 0.07f, a + 0.07f, 226, 244, y, y + 25, lamp);
    }

    for (int k = 0; k < 4; ++k) {
        // Built along -x, then turned: a quarter turn carries -x onto +z, as the engine turns the core.
        const float turn = kQuarterTurn * static_cast<float>(k);
        auto place = [&](const Ring& ring) { return rotatedY(ring, turn); };
        auto armRing = [&](float r, float halfWidth, float halfHeight) {
            return place(swapXZ(Ring{{-halfWidth, -halfHeight, -r}, {halfWidth, -halfHeight, -r},
                                     {halfWidth, halfHeight, -r}, {-halfWidth, halfHeight, -r}}));
        };
        // A level cut through the fork at height y, from near to far out along the arm.
        auto forkLevel = [&](float y, float nearR, float farR, float halfWidth) {
            return place(Ring{{-nearR, y, -halfWidth}, {-farR, y, -halfWidth}, {-farR, y, halfWidth},
                              {-nearR, y, halfWidth}});
        };
        mesh.loft({armRing(230, 70, 62), armRing(420, 58, 50), armRing(740, 50, 44)}, armPaint);
        // A girder web and chords along the arm, as deep as its spheres reach while the station
        // rises and sinks through the shot plane.
        auto chord = [&](float r, float halfWidth, float low, float high) {
            return place(swapXZ(Ring{{-halfWidth, low, -r}, {halfWidth, low, -r}, {halfWidth, high, -r},
                                     {-halfWidth, high, -r}}));
        };
        mesh.loft({armRing(240, 18, 138), armRing(600, 18, 128)}, forkPanel);
        for (float side : {1.0f, -1.0f})
            mesh.loft({chord(240, 42, side * 112, side * 138), chord(600, 36, side * 104, side * 128)}, forkPaint);
        // The fork: a panel in a frame, narrow where it crosses the arm, widest at the crossbar spheres
        // (3 to 5 units up and down), tapering to the tips at 7.5. Only its outline matters to the
        // shots, so the panel between the rails stays thin.
        std::vector<Ring> panel, nearRail, farRail;
        for (const ForkLevel& f : kForkOutline) {
            panel.push_back(forkLevel(f.y, f.nearR, f.farR, 22));
            nearRail.push_back(forkLevel(f.y, f.nearR, f.nearR + 40, 55));
            farRail.push_back(forkLevel(f.y, f.farR - 40, f.farR, 55));
        }
        mesh.loft(panel, forkPanel);
        mesh.loft(nearRail, forkPaint);
        mesh.loft(farRail, forkPaint);
        for (float y : {-360.0f, -250.0f, -100.0f, 100.0f, 250.0f, 360.0f}) {
            const ForkLevel f = forkAt(y);
            mesh.loft({forkLevel(y - 8, f.nearR + 20, f.farR - 20, 40), forkLevel(y + 8, f.nearR + 20, f.farR - 20, 40)},
                      forkPaint);
        }
        // Lamps on the fork tips.
        for (float y : {-386.0f, 370.0f}) mesh.loft({forkLevel(y, 560, 640, 30), forkLevel(y + 16, 560, 640, 30)}, lamp);
        mesh.loft({armRing(720, 60, 60), armRing(790, 48, 48), armRing(830, 22, 22)}, metal);
        mesh.loft({armRing(830, 18, 18), armRing(842, 12, 12)}, beacon);
        for (float r : {320.0f, 470.0f}) mesh.loft({armRing(r, 30, 62), armRing(r + 36, 30, 62)}, lamp);
        // Service pipes along both sides of the arm.
        for (float side : {-1.0f, 1.0f}) {
            const Ring from = place(swapXZ(Ring{{side * 60, 0, -250}})), to = place(swapXZ(Ring{{side * 52, 0, -700}}));
            mesh.rod(from[0] + Vec3{0, 30, 0}, to[0] + Vec3{0, 30, 0}, 8, 8, 5, metal);
        }
    }
    return mesh;
}

// The parts that spin above and below the core: a flat ring with raised pods and lights, blue on
// the upper one and amber on the lower one so the turning reads from below and above.
MeshBuilder buildStationRing(bool upper) {
    MeshBuilder mesh(400.0f, {0.3f, 1.0f, 0.5f});
    const float y0 = upper ? 300.0f : -370.0f;
    const float y1 = y0 + 70.0f;
    const Paint plating = hull(0.70f, 0.72f, 0.77f);
    const Paint pod = upper ? hull(0.42f, 0.55f, 0.85f) : hull(0.85f, 0.55f, 0.30f);
    const Paint light = upper ? glow(0.45f, 0.80f, 1.0f) : glow(1.0f, 0.70f, 0.30f);
    const int segments = 24;
    const int pods = upper ? 4 : 6;
    const float inner = upper ? 300.0f : 310.0f;
    const float outer = upper ? 440.0f : 470.0f;
    for (int i = 0; i < segments; ++i) {
        const float a0 = kFullTurn * static_cast<float>(i) / segments;
        const float a1 = kFullTurn * static_cast<float>(i + 1) / segments;
        ringBlock(mesh, a0, a1, inner, outer, y0, y1, plating);
    }
    // Ports along the outer rim between the pods.
    for (int i = 0; i < segments; ++i) {
        const float a = kFullTurn * (static_cast<float>(i) + 0.5f) / segments;
        ringBlock(mesh, a - 0.04f, a + 0.04f, outer, outer + 4, y0 + 26, y1 - 26, light);
    }
    for (int p = 0; p < pods; ++p) {
        const float a = kFullTurn * static_cast<float>(p) / static_cast<float>(pods);
        ringBlock(mesh, a - 0.14f, a + 0.14f, inner - 20, outer + 30, y0 - 30, y1 + 30, pod);
        ringBlock(mesh, a - 0.05f, a + 0.05f, outer + 30, outer + 40, y0, y1, light);
        ringBlock(mesh, a + 0.2f, a + 0.32f, outer, outer + 6, y0 + 20, y1 - 20, light);
    }
    return mesh;
}

} // namespace meshgen
