#pragma once
#include "MeshBuilder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace meshgen {

// Encodes a mesh as a Blitz3D B3D file: one texture (the hull panels, path as the game loads it),
// two brushes (textured hull, untextured glow), one node with one mesh whose vertices carry
// normals, colours and one UV set.
std::vector<std::uint8_t> encodeB3d(const MeshData& mesh, const std::string& nodeName, const std::string& texturePath);

} // namespace meshgen
