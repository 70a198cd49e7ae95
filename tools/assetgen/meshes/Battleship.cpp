#include "ShipModels.h"

namespace meshgen {

// The stage 1 capital ship, 1230 units (24.6 world units) from bow (-z) to stern. Its plan view
// at the firing plane (model y 0) stays inside the four hit spheres the fight uses, which sit on
// the long axis at z -380, -100, 200 and 450 with radius 200, so a shot that meets the hull hits.
MeshBuilder buildBattleship() {
    MeshBuilder mesh(400.0f, {0.45f, 1.0f, -0.4f});
    const Paint plating = hull(0.70f, 0.74f, 0.82f);
    const Paint keel = hull(0.46f, 0.48f, 0.54f);
    const Paint deck = hull(0.56f, 0.60f, 0.66f);
    const Paint tower = hull(0.84f, 0.86f, 0.90f);
    const Paint trim = hull(0.80f, 0.22f, 0.18f);
    const Paint metal = hull(0.42f, 0.44f, 0.48f);
    const Paint windows = glow(1.0f, 0.88f, 0.55f);
    const Paint hangar = glow(1.0f, 0.55f, 0.20f);
    const Paint thruster = glow(1.0f, 0.62f, 0.28f);
    const Paint marking = hull(0.97f, 0.96f, 0.92f);
    const Paint dark = hull(0.30f, 0.32f, 0.36f);
    const Paint dish = hull(0.90f, 0.92f, 0.95f);

    // Upper hull to the deck, and a darker keel below the waterline-like seam at y -24.
    mesh.loft({hullSection(-580, 8, 26, -24, 0.5f), hullSection(-470, 70, 46, -24), hullSection(-330, 116, 54, -24),
               hullSection(-100, 128, 58, -24), hullSection(250, 128, 58, -24), hullSection(520, 116, 52, -24),
               hullSection(620, 78, 40, -24)},
              plating);
    mesh.loft({hullSection(-560, 6, -22, -40, 0.5f), hullSection(-470, 64, -22, -70), hullSection(-330, 108, -22, -96),
               hullSection(-100, 120, -22, -104), hullSection(250, 120, -22, -104), hullSection(520, 108, -22, -90),
               hullSection(610, 70, -22, -56)},
              keel);
    // Red stripe along the flanks just under the deck edge.
    mesh.loft({hullSection(-440, 84, 40, 24, 0.98f), hullSection(-330, 119, 45, 28, 0.98f),
               hullSection(-100, 131, 48, 30, 0.98f), hullSection(250, 131, 48, 30, 0.98f),
               hullSection(520, 119, 43, 26, 0.98f)},
              trim);

    // Deckhouse, two towers and the bridge.
    mesh.box({-72, 56, -160}, {72, 92, 320}, deck);
    mesh.loft({hullSection(60, 40, 170, 90, 0.7f), hullSection(140, 58, 180, 90, 0.7f), hullSection(300, 52, 150, 90, 0.7f)},
              tower);
    mesh.loft({hullSection(-150, 30, 130, 90, 0.7f), hullSection(-90, 40, 140, 90, 0.7f), hullSection(-40, 34, 124, 90, 0.7f)},
              tower);
    mesh.box({-36, 126, -118}, {36, 134, -58}, windows);
    mesh.box({-62, 180, 110}, {62, 208, 210}, tower);
    mesh.box({-63, 190, 106}, {63, 200, 206}, windows);
    mesh.rod({0, 208, 180}, {0, 300, 190}, 5, 3, 5, metal);
    mesh.box({-30, 262, 186}, {30, 268, 192}, metal);
    mesh.box({-4, 296, 186}, {4, 304, 194}, glow(1.0f, 0.3f, 0.25f));
    // Yards and aerials on the main mast, a radar dish behind the bridge, a second mast forward.
    mesh.box({-48, 238, 182}, {48, 242, 190}, metal);
    for (float x : {-40.0f, 40.0f}) mesh.rod({x, 242, 186}, {x * 1.1f, 270, 188}, 1.6f, 1.2f, 4, metal);
    mesh.rod({0, 208, 250}, {0, 226, 250}, 6, 6, 5, metal);
    mesh.rod({0, 222, 262}, {0, 234, 238}, 30, 30, 8, dish);
    mesh.rod({0, 140, -110}, {0, 200, -104}, 4, 2.5f, 5, metal);
    mesh.box({-26, 176, -110}, {26, 179, -104}, metal);
    mesh.box({-3, 198, -108}, {3, 203, -102}, glow(1.0f, 0.3f, 0.25f));
    // More bridge windows, round the towers' fronts and sides.
    mesh.patch({-54, 160, 70}, {54, 166, 72}, {0, 0, -1}, windows);
    mesh.patch({-39, 104, -86}, {39, 110, -84}, {0, 0, -1}, windows);
    // Dark deckhouse ports and a pale walkway stripe down the middle of its roof.
    mesh.patch({-6, 92, -160}, {6, 92.5f, 320}, {0, 1, 0}, marking);
    for (float s : {-1.0f, 1.0f}) mesh.patch({s * 72, 66, -150}, {s * 72.5f, 80, 310}, {s, 0, 0}, dark);
    // Landing marks on the foredeck.
    for (float z : {-540.0f, -500.0f, -460.0f}) mesh.patch({-10, 48.8f, z}, {10, 49.3f, z + 18}, {0, 1, 0}, marking);

    // Secondary twin turrets: two on the deckhouse roof between the towers, two before the first
    // main turret and two behind the aft superstructure.
    struct Mount {
        float x, y, z, dir;
    };
    for (const Mount& m : {Mount{-46, 92, 10, -1}, Mount{46, 92, 10, -1}, Mount{-62, 56, -192, -1}, Mount{62, 56, -192, -1},
                           Mount{-60, 58, 360, 1}, Mount{60, 58, 360, 1}}) {
        mesh.rod({m.x, m.y - 2, m.z}, {m.x, m.y + 12, m.z}, 20, 17, 6, metal);
        mesh.box({m.x - 13, m.y + 10, m.z - 12}, {m.x + 13, m.y + 18, m.z + 12}, deck);
        for (float dx : {-6.0f, 6.0f})
            mesh.rod({m.x + dx, m.y + 14, m.z - 8 * m.dir}, {m.x + dx, m.y + 14, m.z - 60 * m.dir}, 2.6f, 2.2f, 5, metal);
    }

    // Main turrets, barrels toward the bow.
    for (float z : {-400.0f, -260.0f, 430.0f}) {
        const float deckY = z < -350 ? 50.0f : 56.0f;
        mesh.rod({0, deckY - 4, z}, {0, deckY + 26, z}, 42, 36, 8, metal);
        mesh.box({-28, deckY + 26, z - 30}, {28, deckY + 40, z + 26}, trim);
        const float dir = z > 0 ? 1.0f : -1.0f;
        for (float x : {-14.0f, 14.0f})
            mesh.rod({x, deckY + 22, z - 20 * dir}, {x, deckY + 22, z - 130 * dir}, 6, 5, 6, metal);
    }

    for (float s : {-1.0f, 1.0f}) {
        // Gun blisters on the flanks, one over each hit sphere's centre where the spheres are widest.
        for (float z : {-380.0f, -100.0f, 200.0f, 450.0f}) {
            const float x0 = s * 90.0f, x1 = s * 174.0f;
            mesh.loft({{{x0, -34, z - 84}, {x0, 30, z - 84}, {x0, 30, z + 84}, {x0, -34, z + 84}},
                       {{x1, -18, z - 60}, {x1, 18, z - 60}, {x1, 18, z + 60}, {x1, -18, z + 60}}},
                      plating);
            mesh.box({x1 - s * 2, -10, z - 52}, {x1 + s * 1.5f, 8, z + 52}, trim);
            for (float dz : {-30.0f, 30.0f})
                mesh.rod({s * 150, 24, z + dz}, {s * 150, 24, z + dz - 110}, 6, 5, 6, metal);
        }
        // Rows of lit ports along both flanks.
        for (int i = 0; i < 14; ++i) {
            const float z = -300.0f + 56.0f * static_cast<float>(i);
            if (z > -90 && z < 90) continue;
            mesh.box({s * 122, 6, z}, {s * 130.5f, 16, z + 22}, windows);
        }
        // Hangar mouths the fighter waves leave from.
        mesh.box({s * 116, -70, -64}, {s * 124.5f, -30, 64}, hangar);
        // Engine block and nozzles at the stern.
        mesh.rod({s * 40, -8, 540}, {s * 40, -8, 636}, 30, 26, 8, metal);
        mesh.rod({s * 40, -8, 636}, {s * 40, -8, 650}, 23, 21, 8, thruster);
        mesh.rod({s * 40, -8, 600}, {s * 40, -8, 612}, 32, 32, 8, trim);
        // Hull number on both bows, where the flank stands upright.
        auto flank = [](float z) { return 8.0f + (z + 580.0f) * (62.0f / 110.0f) + 1.0f; };
        for (float z0 : {-534.0f, -512.0f, -490.0f}) {
            const float z1 = z0 + 16;
            mesh.face({{s * flank(z0), -6, z0}, {s * flank(z1), -6, z1}, {s * flank(z1), 22, z1}, {s * flank(z0), 22, z0}},
                      {0, 10, z0 + 5}, marking);
        }
        // A smaller launch bay behind the hangar.
        mesh.patch({s * 118, -80, 96}, {s * 121, -50, 124}, {s, 0, 0}, hangar);
    }
    mesh.rod({0, 30, 560}, {0, 30, 640}, 22, 20, 8, metal);
    mesh.rod({0, 30, 640}, {0, 30, 652}, 16, 14, 8, thruster);

    return mesh;
}

} // namespace meshgen
