#include "stage/LevelFile.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace vc {
namespace {

constexpr unsigned char levelSignature = 0x45;  // 'E', three times
constexpr std::size_t signatureSize = 3;
constexpr std::size_t entrySize = 9;            // f32 x, f32 mark, s8 kind

std::uint32_t littleEndian32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

float littleEndianFloat(const unsigned char* bytes) {
    const std::uint32_t bits = littleEndian32(bytes);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

void loadLevel(World& world, int stageNumber) {
    const std::string path = "levels/level" + std::to_string(stageNumber);
    std::FILE* raw = std::fopen(path.c_str(), "rb");
    if (!raw) return;
    const std::unique_ptr<std::FILE, FileCloser> file(raw);

    unsigned char signature[signatureSize];
    if (std::fread(signature, 1, signatureSize, file.get()) != signatureSize) return;
    for (unsigned char byte : signature) {
        if (byte != levelSignature) return;
    }

    // From here on the file is ours: whatever it holds replaces the table. The table has room
    // for levelTableSize entries and a file may end early, so the count is what was really read;
    // nothing beyond the table or the file's end is ever used.
    world.levelCount = 0;
    unsigned char countBytes[4];
    if (std::fread(countBytes, 1, sizeof countBytes, file.get()) != sizeof countBytes) return;
    const std::int32_t announced = static_cast<std::int32_t>(littleEndian32(countBytes));
    const std::int32_t wanted = announced < levelTableSize ? announced : levelTableSize;

    for (std::int32_t i = 0; i < wanted; ++i) {
        unsigned char entry[entrySize];
        if (std::fread(entry, 1, entrySize, file.get()) != entrySize) return;
        LevelEntry& slot = world.levelTable[i];
        slot.x = littleEndianFloat(entry);
        slot.mark = littleEndianFloat(entry + 4);
        slot.kind = static_cast<std::int8_t>(entry[8]);
        world.levelCount = i + 1;
    }
}

} // namespace vc
