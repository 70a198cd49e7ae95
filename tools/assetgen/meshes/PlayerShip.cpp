#include "ShipModels.h"

namespace meshgen {

// The player's interceptor: white hull, blue fins and wingtip pods, two cyan engines facing the
// camera, the guns 9 units either side of the centre line where the volley leaves.
MeshBuilder buildPlayerShip() {
    MeshBuilder mesh(24.0f, {0.3f, 1.0f, 0.45f});
    const Paint body = hull(0.88f, 0.91f, 0.97f);
    const Paint wing = hull(0.80f, 0.84f, 0.92f);
    const Paint accent = hull(0.28f, 0.50f, 1.00f);
    const Paint metal = hull(0.55f, 0.58f, 0.64f);
    const Paint glass = hull(0.30f, 0.62f, 0.95f);

    mesh.loft({hullSection(-21, 0.4f, 0.6f, 0.0f), hullSection(-14, 2.2f, 1.8f, -1.2f),
               hullSection(-6, 3.6f, 2.8f, -1.8f), hullSection(4, 4.2f, 3.0f, -2.0f),
               hullSection(13, 3.4f, 2.4f, -1.6f)},
              body);
    mesh.loft({hullSection(-11, 0.8f, 2.2f, 1.4f), hullSection(-7, 1.8f, 4.0f, 2.0f), hullSection(-1, 1.9f, 4.3f, 2.4f),
               hullSection(3, 1.2f, 3.3f, 2.6f)},
              glass);
    // Spine stripe behind the canopy.
    mesh.box({-0.7f, 2.9f, 3.0f}, {0.7f, 3.3f, 12.0f}, accent);

    for (float s : {-1.0f, 1.0f}) {
        const float root = 3.5f * s, tip = 15.0f * s;
        mesh.loft({{{root, 0.6f, -4}, {root, 0.6f, 10}, {root, -0.8f, 10}, {root, -0.8f, -2}},
                   {{tip, 0.2f, 5}, {tip, 0.2f, 11}, {tip, -0.3f, 11}, {tip, -0.3f, 6}}},
                  wing);
        // Leading-edge accent strip.
        mesh.loft({{{root * 1.6f, 0.75f, -1.0f}, {root * 1.6f, 0.75f, 1.5f}, {root * 1.6f, 0.45f, 1.5f},
                    {root * 1.6f, 0.45f, -1.0f}},
                   {{tip * 0.92f, 0.35f, 5.6f}, {tip * 0.92f, 0.35f, 7.0f}, {tip * 0.92f, 0.1f, 7.0f},
                    {tip * 0.92f, 0.1f, 5.6f}}},
                  accent);
        // Wingtip pod with a navigation light: red on the left of the screen (+x), green on the right.
        mesh.loft({hullSection(1, 0.6f * 1.0f, 0.6f, -0.6f, 0.6f, tip, 0.0f),
                   hullSection(3, 1.2f, 1.1f, -1.0f, 0.6f, tip, 0.0f), hullSection(12, 1.2f, 1.1f, -1.0f, 0.6f, tip, 0.0f)},
                  accent);
        const Paint navLight = s > 0 ? glow(1.0f, 0.25f, 0.2f) : glow(0.3f, 1.0f, 0.4f);
        mesh.box({tip - 0.5f, -0.4f, 0.2f}, {tip + 0.5f, 0.4f, 1.1f}, navLight);
        // Guns under the wings.
        mesh.rod({9.0f * s, -1.4f, -11}, {9.0f * s, -1.4f, 6}, 0.8f, 0.8f, 6, metal);
        mesh.box({9.0f * s - 1.1f, -1.2f, -2}, {9.0f * s + 1.1f, -0.2f, 6}, metal);
        // Canted tail fins.
        mesh.loft({{{2.4f * s, 2.2f, 4}, {2.4f * s, 2.2f, 13}, {3.3f * s, 2.2f, 13}, {3.3f * s, 2.2f, 5}},
                   {{4.8f * s, 8.0f, 10}, {4.8f * s, 8.0f, 13.5f}, {5.3f * s, 8.0f, 13.5f}, {5.3f * s, 8.0f, 11}}},
                  accent);
        // Engines and their glowing nozzles, seen by the camera from behind.
        mesh.rod({5.6f * s, -0.2f, 1}, {5.6f * s, -0.2f, 15}, 2.4f, 2.1f, 8, metal);
        mesh.rod({5.6f * s, -0.2f, 15}, {5.6f * s, -0.2f, 16.2f}, 1.8f, 1.8f, 8, glow(0.55f, 0.90f, 1.0f));
    }
    // The game puts the exhaust flame 0.12 units (6 model units) behind the ship's origin: the
    // hull sits ahead of it, so the flame leaves from between the nozzles instead of inside the body.
    mesh.shift({0, 0, -10});
    return mesh;
}

} // namespace meshgen
