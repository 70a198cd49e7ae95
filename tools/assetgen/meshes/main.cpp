// Writes every ship, boss and station mesh with its hull texture under the resources folder given
// as the only argument. The same program always writes the same bytes.
#include "B3dFile.h"
#include "HullTexture.h"
#include "OutputFile.h"
#include "ShipModels.h"

#include <cstdio>
#include <exception>
#include <functional>
#include <string>

namespace {

struct MeshFile {
    const char* folder;
    const char* file;
    const char* texture; // beside the mesh in the same folder
    int textureSize;
    std::uint32_t textureSeed;
    std::function<meshgen::MeshBuilder()> build;
};

const MeshFile kMeshes[] = {
    {"spaceship", "spaceship.b3d", "spaceship.png", 256, 11, meshgen::buildPlayerShip},
    {"enemyfighter", "enemy_low.b3d", "enemyfighter.png", 256, 23, [] { return meshgen::buildEnemyFighter(true); }},
    {"enemyfighter", "enemy_mlow.b3d", "enemyfighter.png", 256, 23, [] { return meshgen::buildEnemyFighter(false); }},
    {"vlowspaceship", "SHIP_VLOW.b3d", "ship_vlow.png", 128, 37, meshgen::buildTrafficShip},
    {"battleship", "battleship.b3d", "battleship.png", 512, 41, meshgen::buildBattleship},
    {"destroyer", "Destroyer.b3d", "destroyer.png", 512, 53, meshgen::buildDestroyer},
    {"station", "station.b3d", "station.png", 512, 67, meshgen::buildStationCore},
    {"station", "stationC1.b3d", "station.png", 512, 67, [] { return meshgen::buildStationRing(true); }},
    {"station", "stationC2.b3d", "station.png", 512, 67, [] { return meshgen::buildStationRing(false); }},
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    try {
        for (const MeshFile& m : kMeshes) {
            const std::string folder = std::string(m.folder) + "/";
            // The game loads "resources/<folder>/<file>" from its own folder; the engine looks the
            // texture up by this path first and falls back to the mesh's own folder.
            const std::string texturePath = "resources/" + folder + m.texture;
            const meshgen::MeshData mesh = m.build().finish();
            std::string node = m.file;
            node = node.substr(0, node.find('.'));
            assetkit::writeFileIfChanged(root + "/" + folder + m.file, meshgen::encodeB3d(mesh, node, texturePath));
            assetkit::writeFileIfChanged(root + "/" + folder + m.texture,
                                         assetkit::encodePng(meshgen::makeHullTexture(m.textureSize, m.textureSeed), false));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmor-assetgen-meshes: %s\n", e.what());
        return 1;
    }
    return 0;
}
