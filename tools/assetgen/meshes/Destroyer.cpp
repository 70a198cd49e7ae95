#include "ShipModels.h"

namespace meshgen {

// The stage 3 destroyer, about 10 world units long. Its lozenge body fills the main hit sphere
// (centred 1.5 world units behind the node and 1 below it, radius 3) where it meets the firing
// plane; the two prongs reach toward the player below that plane and carry the row guns, whose
// barrels end where the rows of six appear; the red emitter between them is where the heavy
// fireballs and the bow glow start.
MeshBuilder buildDestroyer() {
    MeshBuilder mesh(100.0f, {0.3f, 1.0f, -0.5f});
    const Paint plating = hull(0.84f, 0.62f, 0.54f);
    const Paint dark = hull(0.60f, 0.44f, 0.42f);
    const Paint metal = hull(0.46f, 0.44f, 0.46f);
    const Paint tower = hull(0.80f, 0.66f, 0.60f);
    const Paint emitter = glow(1.0f, 0.28f, 0.16f);
    const Paint lights = glow(1.0f, 0.80f, 0.45f);
    const Paint engine = glow(1.0f, 0.45f, 0.20f);

    mesh.loft({hullSection(-66, 24, 10, -70, 0.5f), hullSection(-20, 95, 22, -100), hullSection(75, 136, 26, -110),
               hullSection(160, 100, 22, -96), hullSection(212, 30, 12, -66, 0.5f)},
              plating);
    // Raised spine and bridge.
    mesh.loft({hullSection(-10, 20, 40, 10, 0.6f), hullSection(60, 42, 50, 10, 0.6f), hullSection(180, 26, 36, 10, 0.6f)},
              dark);
    mesh.loft({hullSection(90, 36, 88, 40, 0.6f), hullSection(160, 30, 80, 40, 0.6f)}, tower);
    mesh.box({-37, 68, 86}, {37, 76, 150}, lights);

    for (float s : {-1.0f, 1.0f}) {
        const float x = 75.0f * s;
        mesh.loft({hullSection(-30, 24, -22, -82, 0.6f, x), hullSection(-150, 20, -26, -78, 0.6f, x),
                   hullSection(-282, 7, -42, -62, 0.6f, x)},
                  dark);
        // Row guns on top of each prong, at the three row spacings.
        for (float gx : {77.0f, 86.0f, 95.0f})
            mesh.rod({gx * s, -22, -130}, {gx * s, -22, -290}, 3.5f, 3.0f, 5, metal);
        mesh.box({s * 70, -30, -150}, {s * 102, -18, -118}, metal);
        // Glowing ribs along the hull edge.
        mesh.box({s * 100, -4, 40}, {s * 137, 4, 110}, lights);
        // Red lamps on the bow slope and along the prongs, toward the player.
        mesh.box({s * 30, 4, -60}, {s * 48, 14, -48}, emitter);
        mesh.box({s * 62, 0, -36}, {s * 76, 10, -24}, emitter);
        mesh.box({s * 71, -30, -270}, {s * 79, -24, -160}, emitter);
        // Engines at the stern.
        mesh.box({s * 20, -60, 196}, {s * 60, -20, 208}, engine);
    }
    // Emitter crystal between the prongs.
    mesh.rod({0, -50, -60}, {0, -50, -112}, 18, 10, 6, emitter);
    mesh.rod({0, -50, -40}, {0, -50, -66}, 24, 22, 6, metal);
    return mesh;
}

} // namespace meshgen
