#include "ShipModels.h"

namespace meshgen {

// The stage 1 capital ship, 1230 units (24.6 world units) from bow (-z) to stern. Its plan view
// at the firing plane (model y 0) stays inside the four hit spheres the fight uses, which sit on
// the long axis at z -380, -100, 200 and 450 with radius 200, so a shot that meets the hull hits.
MeshBuilder buildBattleship() {
    MeshBuilder mesh(160.0f);
    const Paint plating = hull(0.62f, 0.67f, 0.74f);
    const Paint deck = hull(0.50f, 0.54f, 0.60f);
    const Paint tower = hull(0.74f, 0.76f, 0.80f);
    const Paint trim = hull(0.80f, 0.22f, 0.18f);
    const Paint metal = hull(0.42f, 0.44f, 0.48f);
    const Paint windows = glow(1.0f, 0.88f, 0.55f);
    const Paint hangar = glow(1.0f, 0.55f, 0.20f);
    const Paint thruster = glow(1.0f, 0.62f, 0.28f);

    mesh.loft({hullSection(-580, 8, 20, -10, 0.5f), hullSection(-470, 70, 38, -45), hullSection(-330, 116, 42, -65),
               hullSection(-100, 128, 44, -72), hullSection(250, 128, 44, -72), hullSection(520, 116, 40, -62),
               hullSection(620, 78, 32, -40)},
              plating);
    // Red stripe along the flanks just under the deck edge.
    mesh.loft({hullSection(-440, 84, 30, 16, 0.98f), hullSection(-330, 119, 34, 20, 0.98f),
               hullSection(-100, 131, 36, 22, 0.98f), hullSection(250, 131, 36, 22, 0.98f),
               hullSection(520, 119, 32, 18, 0.98f)},
              trim);

    // Deckhouse, tower and bridge amidships.
    mesh.box({-72, 44, -160}, {72, 78, 320}, deck);
    mesh.loft({hullSection(60, 40, 150, 78, 0.7f), hullSection(140, 58, 160, 78, 0.7f), hullSection(300, 52, 140, 78, 0.7f)},
              tower);
    mesh.box({-62, 160, 110}, {62, 186, 210}, tower);
    mesh.box({-63, 168, 106}, {63, 178, 206}, windows);
    mesh.rod({0, 186, 180}, {0, 280, 190}, 5, 3, 5, metal);
    mesh.box({-30, 240, 186}, {30, 246, 192}, metal);

    // Main turrets, barrels toward the bow.
    for (float z : {-400.0f, -260.0f, 430.0f}) {
        const float deckY = z > 0 ? 44.0f : (z < -350 ? 40.0f : 44.0f);
        mesh.rod({0, deckY - 4, z}, {0, deckY + 26, z}, 42, 36, 8, metal);
        mesh.box({-28, deckY + 26, z - 30}, {28, deckY + 40, z + 26}, trim);
        const float dir = z > 0 ? 1.0f : -1.0f;
        for (float x : {-14.0f, 14.0f})
            mesh.rod({x, deckY + 22, z - 20 * dir}, {x, deckY + 22, z - 130 * dir}, 6, 5, 6, metal);
    }

    for (float s : {-1.0f, 1.0f}) {
        // Rows of lit ports along both flanks.
        for (int i = 0; i < 14; ++i) {
            const float z = -300.0f + 56.0f * static_cast<float>(i);
            if (z > -90 && z < 90) continue;
            mesh.box({s * 122, 2, z}, {s * 130.5f, 10, z + 22}, windows);
        }
        // Hangar mouths the fighter waves leave from.
        mesh.box({s * 122, -46, -70}, {s * 130.5f, -6, 70}, hangar);
        // Engine block and nozzles at the stern.
        mesh.rod({s * 40, -8, 540}, {s * 40, -8, 636}, 30, 26, 8, metal);
        mesh.rod({s * 40, -8, 636}, {s * 40, -8, 648}, 21, 21, 8, thruster);
    }
    mesh.rod({0, 30, 560}, {0, 30, 640}, 22, 20, 8, metal);
    mesh.rod({0, 30, 640}, {0, 30, 650}, 15, 15, 8, thruster);
    return mesh;
}

} // namespace meshgen
