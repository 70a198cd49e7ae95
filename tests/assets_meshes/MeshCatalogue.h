#pragma once
#include <irrlicht.h>

#include <string>
#include <vector>

namespace meshtest {

// One mesh file as the game uses it: where it is, the texture it must find, how big it must be
// at the game's node scale, and a pose the game shows it in.
struct MeshCase {
    const char* name;
    const char* path;    // relative to the game folder
    const char* texture; // file name the hull material must end up with
    irr::core::vector3df minSize; // world units at scale 0.02
    irr::core::vector3df maxSize;
    unsigned maxTriangles;
    irr::core::vector3df position; // a pose from play
    irr::core::vector3df rotation;
};

inline const std::vector<MeshCase>& meshCases() {
    using irr::core::vector3df;
    static const std::vector<MeshCase> cases = {
        {"player", "resources/spaceship/spaceship.b3d", "spaceship.png", {0.55f, 0.15f, 0.6f}, {0.7f, 0.35f, 0.85f}, 600,
         {0, -2, -2}, {0, 0, 0}},
        {"fighterClose", "resources/enemyfighter/enemy_low.b3d", "enemyfighter.png", {0.55f, 0.15f, 0.5f},
         {0.65f, 0.35f, 0.75f}, 600, {0, -2, -15}, {0, 180, 0}},
        {"fighterFar", "resources/enemyfighter/enemy_mlow.b3d", "enemyfighter.png", {0.55f, 0.15f, 0.5f},
         {0.65f, 0.35f, 0.75f}, 400, {0, -2, -25}, {0, 180, 0}},
        {"fighterNear", "resources/enemyfighter/enemy_low.b3d", "enemyfighter.png", {0.55f, 0.15f, 0.5f},
         {0.65f, 0.35f, 0.75f}, 600, {0.8f, -2, -5}, {0, 180, 0}},
        {"traffic", "resources/vlowspaceship/SHIP_VLOW.b3d", "ship_vlow.png", {0.35f, 0.12f, 0.6f}, {0.6f, 0.3f, 0.9f},
         200, {4, -1, -10}, {0, 0, 0}},
        {"battleshipBow", "resources/battleship/battleship.b3d", "battleship.png", {6, 4, 24}, {7.2f, 8.5f, 26}, 4000,
         {0, -2, -26}, {0, 180, 0}},
        {"battleshipBroadside", "resources/battleship/battleship.b3d", "battleship.png", {6, 4, 24}, {7.2f, 8.5f, 26},
         4000, {-2.4f, -2, -40}, {0, 270, 0}},
        {"destroyer", "resources/destroyer/Destroyer.b3d", "destroyer.png", {5, 3, 9.5f}, {6, 4.5f, 10.5f}, 3000,
         {0, -2, -15}, {0, 180, 0}},
        {"station", "resources/station/station.b3d", "station.png", {32, 15, 32}, {34, 19, 34}, 4000, {0, -2, -32},
         {0, 45, 0}},
        {"stationUpperRing", "resources/station/stationC1.b3d", "station.png", {17, 2, 17}, {20, 3.5f, 20}, 2000,
         {0, -2, -32}, {0, 45, 0}},
        {"stationLowerRing", "resources/station/stationC2.b3d", "station.png", {18, 2, 18}, {21, 3.5f, 21}, 2000,
         {0, -2, -32}, {0, 45, 0}},
    };
    return cases;
}


} // namespace meshtest
