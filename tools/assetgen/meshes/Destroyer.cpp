#include "ShipModels.h"

namespace meshgen {

// The stage 3 destroyer, about 10 world units long: a long low foredeck running out to a sharp
// prow, a main hull with a stepped bridge and mast amidships, and two engine nacelles on the
// quarters. The fight sees it almost bow on from a little above, so the profile climbs from the
// prow to the bridge and the nacelles stand out beside the hull.
//
// The shots' plane is model y 0. There only the main hull is cut, and it keeps inside the main hit
// sphere (centred 1.5 world units behind the node and 1 below it, radius 3); the foredeck, its
// turrets and the row guns lie below that plane, the nacelles, bridge and mast above it. The row
// guns' barrels end where the rows of six appear; the red emitter at the foot of the bridge is
// where the heavy fireballs and the bow glow start.
MeshBuilder buildDestroyer() {
    MeshBuilder mesh(260.0f, {0.3f, 1.0f, -0.5f});
    const Paint plating = hull(0.84f, 0.62f, 0.54f);
    const Paint deck = hull(0.64f, 0.50f, 0.46f);
    const Paint keel = hull(0.50f, 0.38f, 0.36f);
    const Paint tower = hull(0.90f, 0.78f, 0.70f);
    const Paint trim = hull(0.80f, 0.24f, 0.18f);
    const Paint metal = hull(0.46f, 0.44f, 0.46f);
    const Paint marking = hull(0.96f, 0.90f, 0.80f);
    const Paint emitter = glow(1.0f, 0.28f, 0.16f);
    const Paint lights = glow(1.0f, 0.80f, 0.45f);
    const Paint engine = glow(1.0f, 0.45f, 0.20f);

    // Foredeck and keel: flat deck 20 below the shots, widening from the prow to the beam.
    // The keel narrows below into a V, so the prow reads as a cutting edge from ahead.
    mesh.loft({hullSection(-294, 3, -18, -40, 0.5f), hullSection(-230, 36, -20, -62, 0.3f),
               hullSection(-140, 72, -20, -76, 0.3f), hullSection(-40, 116, -20, -86, 0.35f),
               hullSection(90, 132, -20, -88, 0.4f), hullSection(214, 84, -20, -60, 0.4f)},
              keel);
    mesh.loft({hullSection(-286, 5, -19, -21, 0.9f), hullSection(-140, 64, -19, -21, 0.9f),
               hullSection(-60, 98, -19, -21, 0.9f)},
              deck);
    // Main hull: the only part in the shots' plane, rounded to the hit sphere there.
    mesh.loft({hullSection(-72, 20, 10, -24, 0.6f), hullSection(-30, 92, 30, -24), hullSection(40, 128, 34, -24),
               hullSection(130, 124, 34, -24), hullSection(200, 80, 28, -24), hullSection(216, 50, 20, -24)},
              plating);
    // Red boot stripe along the hull sides where it meets the foredeck.
    mesh.loft({hullSection(-28, 93, -14, -22, 0.98f), hullSection(40, 129, -14, -22, 0.98f),
               hullSection(130, 125, -14, -22, 0.98f), hullSection(198, 82, -14, -22, 0.98f)},
              trim);

    // Stepped superstructure: deckhouse, bridge with its window band, mast with yards and aerials.
    mesh.loft({hullSection(-10, 46, 62, 26, 0.7f), hullSection(60, 62, 70, 26, 0.7f), hullSection(120, 54, 64, 26, 0.7f)},
              tower);
    mesh.loft({hullSection(36, 42, 100, 60, 0.7f), hullSection(56, 46, 104, 60, 0.7f), hullSection(104, 38, 96, 60, 0.7f)},
              tower);
    mesh.patch({-44, 84, 34}, {44, 92, 36}, {0, 0, -1}, lights);
    mesh.patch({-44, 50, -12}, {44, 55, -10}, {0, 0, -1}, lights);
    mesh.box({-30, 104, 60}, {30, 108, 94}, metal);
    mesh.rod({0, 104, 82}, {0, 126, 84}, 5, 3, 5, metal);
    mesh.box({-34, 116, 80}, {34, 119, 84}, metal);
    for (float s : {-1.0f, 1.0f}) mesh.rod({s * 18, 106, 70}, {s * 46, 124, 74}, 1.6f, 1.2f, 4, metal);
    mesh.box({-3, 122, 80}, {3, 127, 86}, emitter);

    // Two twin turrets on the foredeck, under the shots; one on the afterdeck facing astern.
    for (float z : {-200.0f, -124.0f}) {
        mesh.rod({0, -22, z}, {0, -9, z}, 26, 22, 8, metal);
        mesh.box({-16, -14, z - 20}, {16, -8, z + 12}, trim);
        for (float x : {-8.0f, 8.0f}) mesh.rod({x, -12, z - 14}, {x, -12, z - 70}, 3.5f, 3.0f, 5, metal);
    }
    mesh.rod({0, 32, 156}, {0, 48, 156}, 28, 24, 8, metal);
    mesh.box({-18, 44, 144}, {18, 52, 176}, trim);
    for (float x : {-9.0f, 9.0f}) mesh.rod({x, 47, 170}, {x, 47, 214}, 3.5f, 3.0f, 5, metal);
    // Pale hull number on the foredeck, read from above as the ship rises into the field.
    mesh.patch({-22, -19, -262}, {-4, -18.5f, -246}, {0, 1, 0}, marking);
    mesh.patch({4, -19, -262}, {22, -18.5f, -246}, {0, 1, 0}, marking);
    mesh.patch({-40, -19, -100}, {40, -18.5f, -92}, {0, 1, 0}, marking);

    for (float s : {-1.0f, 1.0f}) {
        // Row guns: a housing on each side of the foredeck, barrels at the three row spacings
        // running out along the prow on a rail with a red lamp at its end.
        mesh.box({s * 66, -36, -162}, {s * 106, -13, -116}, metal);
        for (float gx : {77.0f, 86.0f, 95.0f})
            mesh.rod({gx * s, -22, -130}, {gx * s, -22, -290}, 3.5f, 3.0f, 5, metal);
        mesh.box({s * 72, -32, -276}, {s * 100, -27, -160}, keel);
        mesh.patch({s * 72, -32, -277}, {s * 100, -27, -276}, {0, 0, -1}, emitter);

        // Engine nacelles on pylons over the quarters: a glowing intake the fight sees from ahead,
        // a bright nozzle astern.
        const float nx = s * 116.0f;
        mesh.box({s * 70, 24, 120}, {s * 100, 36, 190}, plating);
        mesh.rod({nx, 42, 104}, {nx, 42, 206}, 24, 22, 8, plating);
        mesh.face(roundSection(103.5f, 17, 17, 8, nx, 42), {nx, 42, 110}, engine);
        mesh.rod({nx, 42, 206}, {nx, 42, 220}, 18, 16, 8, engine);

        // Lit ports along the hull sides and a glowing rib at the beam.
        mesh.box({s * 50, 40, 66}, {s * 61, 47, 104}, lights);
        mesh.patch({s * 124, -4, 50}, {s * 129, 4, 110}, {s, 0, 0}, lights);
        // Red lamps on the hull's forward slope, toward the player.
        mesh.patch({s * 30, 10, -48}, {s * 46, 17, -47}, {0, 0, -1}, emitter);
    }
    // The emitter at the foot of the deckhouse, its muzzle just inside the hit sphere's front.
    mesh.rod({0, 0, -40}, {0, 0, -66}, 22, 20, 6, metal);
    mesh.rod({0, 0, -66}, {0, 0, -82}, 15, 9, 6, emitter);
    // Main engine block across the stern.
    mesh.box({-44, -16, 214}, {44, 14, 219}, engine);
    return mesh;
}

} // namespace meshgen
