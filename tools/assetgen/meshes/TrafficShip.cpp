#include "ShipModels.h"

namespace meshgen {

// Friendly freighter of the background traffic: a sand-coloured hull with cargo pods, drawn small
// and far, so very few faces; its green-white engines face the camera as it flies away.
MeshBuilder buildTrafficShip() {
    MeshBuilder mesh(32.0f, {0.3f, 1.0f, 0.45f});
    const Paint body = hull(0.80f, 0.82f, 0.66f);
    const Paint pod = hull(0.55f, 0.70f, 0.58f);
    const Paint engine = glow(0.55f, 1.0f, 0.75f);
    mesh.loft({hullSection(-22, 2.0f, 1.5f, -1.0f), hullSection(-10, 5.0f, 4.0f, -3.0f), hullSection(16, 5.0f, 3.6f, -3.0f)},
              body);
    mesh.box({-2.5f, 4.0f, 4}, {2.5f, 6.5f, 12}, body);
    mesh.box({-2.6f, 5.0f, 3.6f}, {2.6f, 5.8f, 8}, glow(1.0f, 0.9f, 0.6f));
    for (float s : {-1.0f, 1.0f}) {
        mesh.box({s * 5.0f, -2.0f, -8}, {s * 11.0f, 2.0f, 12}, pod);
        mesh.box({s * 6.0f, -1.2f, 12}, {s * 10.0f, 1.2f, 13.0f}, engine);
    }
    mesh.box({-3.0f, -1.6f, 16}, {3.0f, 1.6f, 17.0f}, engine);
    return mesh;
}

} // namespace meshgen
