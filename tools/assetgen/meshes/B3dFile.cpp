/*
 * Encodes a mesh as a B3D file in memory: one texture, two brushes, and a single node holding the
 * vertices and up to two triangle sets. ChunkWriter collects the bytes and handles the nesting, so
 * each begin needs its matching end, innermost first. The reader depends on field order alone,
 * which makes the sequence of put calls the actual format definition.
 */
#include "B3dFile.h"

#include <cstring>

namespace meshgen {

namespace {

// B3D is little-endian; chunks are a four-letter tag and a byte count, nested.
class ChunkWriter {
public:
    // Writes the four letters and a zero as placeholder for the size, whose position goes on the
    // stack until end fills it in.
    void begin(const char* tag) {
        bytes_.insert(bytes_.end(), tag, tag + 4);
        open_.push_back(bytes_.size());
        putInt(0);
    }
    void end() {
        const std::size_t at = open_.back();
        open_.pop_back();
        // The size counts neither the tag nor itself. A first chunk holding one integer has its
        // size field at 4 and ends at 12, so 12 - 4 - 4 = 4 is stored.
        const auto size = static_cast<std::uint32_t>(bytes_.size() - at - 4);
        for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<std::uint8_t>(size >> (8 * i));
    }
    void putInt(std::int32_t value) {
        const auto u = static_cast<std::uint32_t>(value);
        // Shifting out the lowest byte first gives little-endian output whatever the host's byte
        // order.
        for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    void putFloat(float value) {
        std::uint32_t u;
        // Copies the bit pattern; a cast would convert the value instead.
        std::memcpy(&u, &value, sizeof u);
        putInt(static_cast<std::int32_t>(u));
    }
    void putString(const std::string& text) {
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        bytes_.push_back(0);
    }
    // Moves the buffer out, so call it last, once every chunk has been closed and its size filled
    // in.
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
    std::vector<std::size_t> open_;
};

constexpr std::int32_t kTextureColour = 1;
constexpr std::int32_t kTextureMipmapped = 8;
constexpr std::int32_t kBlendMultiply = 2;
constexpr std::int32_t kBrushBlendAlpha = 1;
constexpr std::int32_t kFxFullBright = 1;
constexpr std::int32_t kFxVertexColours = 2;
constexpr std::int32_t kVertexNormals = 1;
constexpr std::int32_t kVertexColours = 2;

// The texture number is an index into the TEXS chunk, with -1 for none.
void putBrush(ChunkWriter& out, const char* name, std::int32_t fx, std::int32_t texture) {
    out.putString(name);
    for (int i = 0; i < 4; ++i) out.putFloat(1.0f); // white, opaque: vertex colours carry the paint
    out.putFloat(0.0f);                              // shininess
    out.putInt(kBrushBlendAlpha);
    out.putInt(fx);
    out.putInt(texture);
}

void putTriangles(ChunkWriter& out, std::int32_t brush, const std::vector<Triangle>& triangles) {
    // A mesh without hull or glow parts gets no chunk for them rather than an empty one.
    if (triangles.empty()) return;
    out.begin("TRIS");
    out.putInt(brush);
    for (const Triangle& t : triangles)
        for (std::uint32_t index : t) out.putInt(static_cast<std::int32_t>(index));
    out.end();
}

} // namespace

std::vector<std::uint8_t> encodeB3d(const MeshData& mesh, const std::string& nodeName, const std::string& texturePath) {
    ChunkWriter out;
    out.begin("BB3D");
    out.putInt(1); // format version

    out.begin("TEXS");
    out.putString(texturePath);
    out.putInt(kTextureColour | kTextureMipmapped);
    out.putInt(kBlendMultiply);
    out.putFloat(0.0f); // position
    out.putFloat(0.0f);
    out.putFloat(1.0f); // scale: the loader multiplies the UVs by it
    out.putFloat(1.0f);
    out.putFloat(0.0f); // angle
    out.end();

    out.begin("BRUS");
    out.putInt(1); // texture layers per brush
    // Brushes are numbered by their order here: hull is 0 and glow is 1, the numbers passed to
    // putTriangles further down.
    putBrush(out, "hull", kFxVertexColours, 0);
    putBrush(out, "glow", kFxFullBright | kFxVertexColours, -1);
    out.end();

    out.begin("NODE");
    out.putString(nodeName);
    for (float f : {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f}) out.putFloat(f); // position, scale, w x y z
    out.begin("MESH");
    out.putInt(-1); // brushes are given per triangle set
    out.begin("VRTS");
    out.putInt(kVertexNormals | kVertexColours);
    out.putInt(1); // UV sets
    out.putInt(2); // components per set
    for (const MeshVertex& v : mesh.vertices) {
        // The layout must match the flags and UV counts just written: 3 floats of position, 3 of
        // normal, 4 of colour with a constant alpha of 1, and 2 of UV, 48 bytes per vertex.
        for (float f : {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z, v.colour.r,
                        v.colour.g, v.colour.b, 1.0f, v.u, v.v})
            out.putFloat(f);
    }
    out.end();
    putTriangles(out, 0, mesh.hullTriangles);
    putTriangles(out, 1, mesh.glowTriangles);
    out.end(); // MESH
    out.end(); // NODE
    out.end(); // BB3D
    return out.take();
}

} // namespace meshgen
