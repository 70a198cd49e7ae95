#pragma once
// The five boss nodes: their meshes and the places they are made at and put back to after a game.
#include "stage/World.h"

namespace vc {

struct BossNodePlace {
    irr::scene::IAnimatedMeshSceneNode* World::*node;
    const char* mesh;
    irr::core::vector3df position;
    irr::core::vector3df rotation;
};

inline const BossNodePlace bossNodePlaces[] = {
    {&World::battleship, "resources/battleship/battleship.b3d", {-65, -2, -40}, {0, 180, 0}},
    {&World::destroyer, "resources/destroyer/Destroyer.b3d", {0, -35, -15}, {0, 180, 0}},
    {&World::station, "resources/station/station.b3d", {0, 30, -32}, {0, 45, 0}},
    {&World::stationC1, "resources/station/stationC1.b3d", {0, 30, -32}, {0, 45, 0}},
    {&World::stationC2, "resources/station/stationC2.b3d", {0, 30, -32}, {0, 45, 0}},
};

} // namespace vc
