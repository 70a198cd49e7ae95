// The level compiler's parser over any text: it accepts or refuses with a message naming the
// file and line, never crashes. What it accepts fits the game's table, survives the binary form
// unchanged, and the game's loader reads exactly those fighters.
#include "FuzzSupport.h"

#include "KindNames.h"
#include "LevelBinary.h"
#include "LevelSource.h"
#include "stage/LevelFile.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built from pointer and length, so NUL bytes inside the input reach the parser instead of
    // ending the text.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const levelc::ParseResult parsed = levelc::parseLevelSource(text, "fuzz.txt");
    if (!parsed.ok) {
        // rfind with position 0 is a prefix test. The prefix has 9 characters, so the size check
        // below demands at least two more after it.
        VCFUZZ_CHECK(parsed.error.rfind("fuzz.txt:", 0) == 0);
        VCFUZZ_CHECK(parsed.error.size() > 10);
        VCFUZZ_CHECK(parsed.entries.empty());
        return 0;
    }
    VCFUZZ_CHECK(parsed.error.empty());
    VCFUZZ_CHECK(parsed.entries.size() <= static_cast<std::size_t>(levelc::maxEntries));
    for (std::size_t i = 0; i < parsed.entries.size(); ++i) {
        const levelc::Entry& entry = parsed.entries[i];
        VCFUZZ_CHECK(std::isfinite(entry.x) && std::isfinite(entry.mark));
        VCFUZZ_CHECK(std::fabs(entry.x) <= levelc::widestX + 1e-6);
        VCFUZZ_CHECK(entry.mark <= levelc::highestMark && entry.mark >= levelc::lowestMark - 1e-6);
        VCFUZZ_CHECK(entry.kind >= 0 && entry.kind < levelc::fighterKindCount);
        // Marks may repeat but never rise from one entry to the next; the first entry has no
        // predecessor to compare with.
        if (i > 0) VCFUZZ_CHECK(entry.mark <= parsed.entries[i - 1].mark);
    }

    const std::string bytes = levelc::encodeLevel(parsed.entries);
    const levelc::DecodeResult decoded = levelc::decodeLevel(bytes);
    VCFUZZ_CHECK(decoded.ok);
    // Must hold before the loop below, which indexes both lists with the same i.
    VCFUZZ_CHECK(decoded.entries.size() == parsed.entries.size());

    // Comes before the folder and file are made, because both paths are relative. The mkdir result
    // is ignored: from the second accepted input on, the folder already exists, and a real failure
    // makes putFile abort.
    vcfuzz::enterScratchFolder();
    ::mkdir("levels", 0777);
    vcfuzz::putFile("levels/level1", bytes);
    // A new World for each input, so no fighters from an earlier level can satisfy the checks.
    const auto world = std::make_unique<vc::World>();
    vc::loadLevel(*world, 1);
    VCFUZZ_CHECK(world->levelCount == static_cast<std::int32_t>(parsed.entries.size()));
    for (std::size_t i = 0; i < parsed.entries.size(); ++i) {
        const levelc::Entry& entry = parsed.entries[i];
        // Exact equality, without the 1e-6 allowed above: encoding must not round a value.
        VCFUZZ_CHECK(decoded.entries[i].x == entry.x && decoded.entries[i].mark == entry.mark &&
                     decoded.entries[i].kind == entry.kind);
        const vc::LevelEntry& slot = world->levelTable[i];
        VCFUZZ_CHECK(slot.x == entry.x && slot.mark == entry.mark && slot.kind == entry.kind);
    }
    return 0;
}
