#include "shell/MeshFileCheck.h"

#include "shell/AssetFile.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace vc {

namespace {

// Far above any of the game's meshes; a larger file is not one of them.
constexpr long maxMeshFileSize = 64L * 1024 * 1024;
// Nodes nest as deep as the model's hierarchy; the engine recurses once per level.
constexpr int maxNodeDepth = 64;
constexpr std::size_t chunkHeaderSize = 8;
constexpr std::size_t nodeTransformSize = 10 * 4;      // position, scale, rotation
constexpr std::size_t textureEntryTail = 4 + 4 + 5 * 4; // flags, blend, position, scale, rotation
constexpr std::size_t brushEntryTail = 4 * 4 + 4 + 4 + 4; // colour, shininess, blend, fx

// Walks the chunk tree the way the engine's loader reads it, over [begin, end) ranges.
class B3dWalk {
public:
    explicit B3dWalk(const std::string& fileBytes) : bytes(fileBytes) {}

    bool file() {
        std::size_t end = 0;
        if (!header(0, bytes.size(), "BB3D", end)) return false;
        if (end - chunkHeaderSize < 4) return false; // the version
        return children(chunkHeaderSize + 4, end, Parent::Base, 0);
    }

private:
    enum class Parent { Base, Node, Mesh };

    std::int32_t int32At(std::size_t at) const {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
        return static_cast<std::int32_t>(v);
    }

    // The chunk header at `at` inside [at, end); with `tag`, it must be that one. Sets the chunk's end.
    bool header(std::size_t at, std::size_t end, const char* tag, std::size_t& chunkEnd) const {
        if (end - at < chunkHeaderSize) return false;
        if (tag && std::memcmp(bytes.data() + at, tag, 4) != 0) return false;
        const std::int32_t size = int32At(at + 4);
        if (size < 0 || static_cast<std::size_t>(size) > end - at - chunkHeaderSize) return false;
        chunkEnd = at + chunkHeaderSize + static_cast<std::size_t>(size);
        return true;
    }

    bool isTag(std::size_t at, const char* tag) const { return std::memcmp(bytes.data() + at, tag, 4) == 0; }

    // A NUL-terminated name that ends inside the range; moves past it.
    bool name(std::size_t& at, std::size_t end) const {
        const void* nul = std::memchr(bytes.data() + at, 0, end - at);
        if (!nul) return false;
        at = static_cast<std::size_t>(static_cast<const char*>(nul) - bytes.data()) + 1;
        return true;
    }

    bool fixed(std::size_t& at, std::size_t end, std::size_t size) const {
        if (end - at < size) return false;
        at += size;
        return true;
    }

    bool textures(std::size_t at, std::size_t end) const {
        while (at < end)
            if (!name(at, end) || !fixed(at, end, textureEntryTail)) return false;
        return true;
    }

    bool brushes(std::size_t at, std::size_t end) const {
        if (end - at < 4) return false;
        // Read as unsigned by the loader, which then reads that many texture ids per brush.
        const auto textureCount = static_cast<std::uint32_t>(int32At(at));
        at += 4;
        if (textureCount > (end - at) / 4) return false;
        const std::size_t entryTail = brushEntryTail + 4 * static_cast<std::size_t>(textureCount);
        while (at < end)
            if (!name(at, end) || !fixed(at, end, entryTail)) return false;
        return true;
    }

    bool node(std::size_t at, std::size_t end, int depth) const {
        if (depth > maxNodeDepth) return false;
        if (!name(at, end) || !fixed(at, end, nodeTransformSize)) return false;
        return children(at, end, Parent::Node, depth);
    }

    bool mesh(std::size_t at, std::size_t end, int depth) const {
        if (!fixed(at, end, 4)) return false; // brush id
        return children(at, end, Parent::Mesh, depth);
    }

    // The chunks that fill [at, end) one after another, each checked by what the loader makes of it
    // under this parent; chunks it skips need only lie inside.
    bool children(std::size_t at, std::size_t end, Parent parent, int depth) const {
        while (at < end) {
            std::size_t childEnd = 0;
            if (!header(at, end, nullptr, childEnd)) return false;
            const std::size_t body = at + chunkHeaderSize;
            bool ok = true;
            if (parent == Parent::Base) {
                if (isTag(at, "TEXS")) ok = textures(body, childEnd);
                else if (isTag(at, "BRUS")) ok = brushes(body, childEnd);
                else if (isTag(at, "NODE")) ok = node(body, childEnd, depth + 1);
            } else if (parent == Parent::Node) {
                if (isTag(at, "NODE")) ok = node(body, childEnd, depth + 1);
                else if (isTag(at, "MESH")) ok = mesh(body, childEnd, depth);
                else if (isTag(at, "KEYS")) ok = childEnd - body >= 4; // flags
            } else {
                if (isTag(at, "VRTS")) ok = childEnd - body >= 12; // flags and texture coordinate layout
                else if (isTag(at, "TRIS")) ok = childEnd - body >= 4; // brush id
            }
            if (!ok) return false;
            at = childEnd;
        }
        return true;
    }

    const std::string& bytes;
};

} // namespace

bool meshFileIsWellFormed(const char* path) {
    std::string bytes;
    if (!readAssetFile(path, maxMeshFileSize, bytes)) return false;
    return B3dWalk(bytes).file();
}

} // namespace vc
