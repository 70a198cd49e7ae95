#pragma once
// The five boss nodes: their stage, their meshes and the places they are made at and put back to
// after a game.
#include "stage/World.h"

namespace vc {

struct BossNodePlace {
    irr::scene::IAnimatedMeshSceneNode* World::*node;
    int stage; // the one stage that shows the node, and so the only one that holds its mesh
    const char* mesh;
    irr::core::vector3df position;
    irr::core::vector3df rotation;
};

inline const BossNodePlace bossNodePlaces[] = {
    {&World::battleship, 1, "resources/battleship/battleship.b3d", {-65, -2, -40}, {0, 180, 0}},
    {&World::destroyer, 3, "resources/destroyer/Destroyer.b3d", {0, -35, -15}, {0, 180, 0}},
    {&World::station, 5, "resources/station/station.b3d", {0, 30, -32}, {0, 45, 0}},
    {&World::stationC1, 5, "resources/station/stationC1.b3d", {0, 30, -32}, {0, 45, 0}},
    {&World::stationC2, 5, "resources/station/stationC2.b3d", {0, 30, -32}, {0, 45, 0}},
};

} // namespace vc
