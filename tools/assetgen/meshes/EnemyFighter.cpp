#include "ShipModels.h"

namespace meshgen {

// The enemy interceptor: gunmetal body, forward-swept red wings with glowing gun muzzles and a red
// visor, all toward the player. The distant version drops the in-between hull rings, rounds the
// rods with fewer sides and leaves out the small parts.
MeshBuilder buildEnemyFighter(bool fine) {
    MeshBuilder mesh(30.0f, {0.3f, 1.0f, -0.45f});
    const Paint body = hull(0.62f, 0.60f, 0.64f);
    const Paint wing = hull(0.90f, 0.24f, 0.18f);
    const Paint metal = hull(0.45f, 0.44f, 0.48f);
    const Paint visor = glow(1.0f, 0.22f, 0.12f);
    const Paint muzzle = glow(1.0f, 0.62f, 0.22f);
    const Paint flame = glow(1.0f, 0.55f, 0.15f);
    const Paint marking = hull(0.98f, 0.92f, 0.84f);
    const Paint dark = hull(0.28f, 0.26f, 0.30f);
    const int sides = fine ? 8 : 5;

    std::vector<Ring> fuselage = {hullSection(-16, 1.2f, 1.0f, -0.8f)};
    if (fine) fuselage.push_back(hullSection(-9, 3.6f, 3.0f, -2.2f));
    fuselage.push_back(hullSection(-2, 4.8f, 3.9f, -2.9f));
    if (fine) fuselage.push_back(hullSection(6, 5.0f, 3.6f, -2.8f));
    fuselage.push_back(hullSection(12, 3.4f, 2.4f, -1.8f));
    mesh.loft(fuselage, body);
    mesh.loft({hullSection(-11.5f, 1.2f, 2.6f, 1.5f), hullSection(-4, 2.9f, 4.6f, 3.2f)}, visor);

    for (float s : {-1.0f, 1.0f}) {
        const float root = 4.4f * s, tip = 13.6f * s;
        // Drooping, forward-swept wings: from the front they show their upper faces.
        mesh.loft({{{root, 1.2f, -7}, {root, 1.2f, 8}, {root, -1.6f, 8}, {root, -1.6f, -5}},
                   {{tip, -3.4f, -12}, {tip, -3.4f, -5}, {tip, -4.4f, -5}, {tip, -4.4f, -11}}},
                  wing);
        // Wingtip blades standing up and down from the tips.
        mesh.loft({{{tip - 0.5f * s, -8.0f, -9}, {tip - 0.5f * s, -8.0f, -3}, {tip - 0.5f * s, 1.5f, -1}, {tip - 0.5f * s, 1.5f, -7}},
                   {{tip + 0.6f * s, -8.0f, -9}, {tip + 0.6f * s, -8.0f, -3}, {tip + 0.6f * s, 1.5f, -1}, {tip + 0.6f * s, 1.5f, -7}}},
                  body);
        mesh.rod({tip * 0.82f, -3.2f, -15}, {tip * 0.82f, -3.2f, -4}, 0.8f, 0.8f, sides, metal);
        mesh.rod({tip * 0.82f, -3.2f, -16}, {tip * 0.82f, -3.2f, -15}, 0.6f, 0.6f, sides, muzzle);
        mesh.loft({{{1.2f * s, 3.0f, 2}, {1.2f * s, 3.0f, 11}, {2.0f * s, 2.8f, 11}, {2.0f * s, 2.8f, 3}},
                   {{4.2f * s, 7.5f, 8.5f}, {4.2f * s, 7.5f, 12}, {4.6f * s, 7.5f, 12}, {4.6f * s, 7.5f, 9.5f}}},
                  wing);
        mesh.rod({2.6f * s, -0.4f, 7}, {2.6f * s, -0.4f, 14}, 1.8f, 1.6f, sides + 1, metal);
        mesh.rod({2.6f * s, -0.4f, 14}, {2.6f * s, -0.4f, 14.8f}, 1.3f, 1.3f, sides + 1, flame);
        // A pale squadron band across each wing's upper face, laid just above the plating.
        auto wingTop = [&](float t, float u) {
            const float y = 1.2f + (-3.4f - 1.2f) * t + 0.06f;
            const float zFront = -7 + (-12 + 7) * t, zBack = 8 + (-5 - 8) * t;
            return Vec3{root + (tip - root) * t, y, zFront + (zBack - zFront) * u};
        };
        mesh.face({wingTop(0.58f, 0.08f), wingTop(0.58f, 0.9f), wingTop(0.7f, 0.9f), wingTop(0.7f, 0.08f)}, {0, -10, 0},
                  marking);
        // Glowing intakes on the flanks, facing the player.
        mesh.box({3.3f * s, -1.6f, -6.6f}, {4.6f * s, 0.6f, -5.8f}, visor);
        if (fine) {
            mesh.loft({hullSection(-6, 1.0f, 1.3f, -1.8f, 0.5f, 4.3f * s, 0.0f),
                       hullSection(3, 1.4f, 1.8f, -2.2f, 0.5f, 4.7f * s, 0.0f)},
                      metal);
            // A glowing strip along each wing.
            mesh.loft({{{6.0f * s, 0.55f, -2.4f}, {6.0f * s, 0.55f, -1.0f}, {6.0f * s, 0.35f, -1.0f}, {6.0f * s, 0.35f, -2.4f}},
                       {{12.0f * s, -2.55f, -9.8f}, {12.0f * s, -2.55f, -8.8f}, {12.0f * s, -2.8f, -8.8f},
                        {12.0f * s, -2.8f, -9.8f}}},
                      visor);
        }
    }
    if (fine) {
        mesh.rod({0, 3.4f, 1}, {0, 6.0f, 4}, 0.25f, 0.15f, 4, metal);
        // Dark spine panel and a pale stripe down the nose.
        mesh.patch({-1.0f, 3.9f, -2}, {1.0f, 3.95f, 9}, {0, 1, 0}, dark);
        mesh.face({{-0.35f, 1.17f, -15.6f}, {0.35f, 1.17f, -15.6f}, {0.5f, 2.2f, -12.0f}, {-0.5f, 2.2f, -12.0f}},
                  {0, -3, -12}, marking);
    }
    return mesh;
}

} // namespace meshgen
