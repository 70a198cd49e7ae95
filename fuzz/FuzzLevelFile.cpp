// A level file from hostile bytes: loading never crashes, a foreign file leaves the table as it
// was, and levelCount is exactly the number of whole entries the file holds, at most the table.
// The level compiler's strict reader (its --dump) takes the same bytes: what it accepts is
// exactly what the game loads, and writes back to the same bytes.
#include "FuzzSupport.h"

#include "KindNames.h"
#include "LevelBinary.h"

#include "stage/LevelFile.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr std::int32_t untouchedCount = -7; // no file can yield it: a loaded count is never negative
constexpr std::size_t headerSize = 7;       // "EEE" and the entry count
constexpr std::size_t entrySize = 9;

std::int32_t expectedCount(const std::uint8_t* data, std::size_t size) {
    if (size < 3 || data[0] != 'E' || data[1] != 'E' || data[2] != 'E') return untouchedCount;
    if (size < headerSize) return 0;
    std::uint32_t bits = 0;
    for (int i = 3; i >= 0; --i) bits = bits << 8 | data[3 + i];
    const std::int64_t announced = static_cast<std::int32_t>(bits);
    const std::int64_t held = static_cast<std::int64_t>((size - headerSize) / entrySize);
    std::int64_t n = announced < held ? announced : held;
    if (n > vc::levelTableSize) n = vc::levelTableSize;
    return n < 0 ? 0 : static_cast<std::int32_t>(n);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vcfuzz::enterScratchFolder();
    ::mkdir("levels", 0777);
    vcfuzz::putFile("levels/level3", std::string(reinterpret_cast<const char*>(data), size));

    const auto world = std::make_unique<vc::World>();
    world->levelCount = untouchedCount;
    vc::loadLevel(*world, 3);

    const std::int32_t expected = expectedCount(data, size);
    VCFUZZ_CHECK(world->levelCount == expected);

    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const levelc::DecodeResult decoded = levelc::decodeLevel(bytes);
    if (decoded.ok) {
        VCFUZZ_CHECK(levelc::encodeLevel(decoded.entries) == bytes);
        if (decoded.entries.size() <= static_cast<std::size_t>(vc::levelTableSize))
            VCFUZZ_CHECK(world->levelCount == static_cast<std::int32_t>(decoded.entries.size()));
        for (const levelc::Entry& entry : decoded.entries) VCFUZZ_CHECK(!levelc::kindName(entry.kind).empty());
    } else {
        VCFUZZ_CHECK(!decoded.error.empty());
    }

    if (expected == untouchedCount) return 0;
    VCFUZZ_CHECK(world->levelCount >= 0 && world->levelCount <= vc::levelTableSize);
    for (std::int32_t i = 0; i < world->levelCount; ++i) {
        const std::uint8_t* entry = data + headerSize + entrySize * static_cast<std::size_t>(i);
        const vc::LevelEntry& slot = world->levelTable[i];
        VCFUZZ_CHECK(std::memcmp(&slot.x, entry, 4) == 0);
        VCFUZZ_CHECK(std::memcmp(&slot.mark, entry + 4, 4) == 0);
        VCFUZZ_CHECK(slot.kind == static_cast<std::int8_t>(entry[8]));
    }
    return 0;
}
