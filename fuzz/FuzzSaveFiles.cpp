// The four save files from hostile bytes: loading never crashes nor touches a file that exists,
// and what was loaded is written back and read again unchanged.
//
// Input: for each of "settings", "pname", "stats", "scores" in turn, a 16-bit little-endian
// length and that many bytes (fewer if the input ends). Length 0xFFFF, or no bytes left, means
// the file is missing.
#include "FuzzSupport.h"

#include "persist/SaveFiles.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include <dirent.h>

namespace {

const char* const fileNames[] = {vc::settingsFileName, vc::playerNameFileName, vc::statsFileName,
                                 vc::scoresFileName};
constexpr std::uint16_t missingFile = 0xFFFF;

struct Files {
    bool present[4] = {};
    std::string bytes[4];
};

Files splitInput(const std::uint8_t* data, std::size_t size) {
    Files files;
    std::size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        if (size - at < 2) break;
        const std::uint16_t length = static_cast<std::uint16_t>(data[at] | data[at + 1] << 8);
        at += 2;
        if (length == missingFile) continue;
        const std::size_t n = length < size - at ? length : size - at;
        files.present[i] = true;
        files.bytes[i].assign(reinterpret_cast<const char*>(data + at), n);
        at += n;
    }
    return files;
}

std::string shown(const char* slot, std::size_t size) { return std::string(slot, strnlen(slot, size)); }

// What the game keeps of its save files, as it uses them (names up to their terminator).
bool sameSaved(const vc::World& a, const vc::World& b) {
    if (a.musicOn != b.musicOn || a.soundOn != b.soundOn) return false;
    if (shown(a.playerName, sizeof a.playerName) != shown(b.playerName, sizeof b.playerName)) return false;
    const std::int32_t statsA[] = {a.statHoursPlayed, a.statMinutesPlayed, a.statSecondsPlayed, a.statTimesPlayed,
                                   a.statTotalScore,  a.statShipsDestroyed, a.statBeatenGame,   a.statBulletsShot};
    const std::int32_t statsB[] = {b.statHoursPlayed, b.statMinutesPlayed, b.statSecondsPlayed, b.statTimesPlayed,
                                   b.statTotalScore,  b.statShipsDestroyed, b.statBeatenGame,   b.statBulletsShot};
    if (std::memcmp(statsA, statsB, sizeof statsA) != 0) return false;
    for (int i = 0; i < vc::topTableSize; ++i) {
        if (shown(a.topNames[i], vc::nameSlotSize) != shown(b.topNames[i], vc::nameSlotSize)) return false;
        if (a.topScores[i] != b.topScores[i]) return false;
    }
    return true;
}

int filesInFolder() {
    DIR* dir = ::opendir(".");
    VCFUZZ_CHECK(dir != nullptr);
    int n = 0;
    while (const dirent* entry = ::readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) ++n;
    ::closedir(dir);
    return n;
}

bool writeAll(const vc::World& world) {
    return vc::writeSettings(world) && vc::writePlayerName(world) && vc::writeStats(world) &&
           vc::writeScores(world);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vcfuzz::enterScratchFolder();
    const Files files = splitInput(data, size);
    for (int i = 0; i < 4; ++i) {
        ::unlink(fileNames[i]);
        if (files.present[i]) vcfuzz::putFile(fileNames[i], files.bytes[i]);
    }

    const auto loaded = std::make_unique<vc::World>();
    const bool readable = vc::loadSaveFiles(*loaded);

    // A file that was there is never changed by loading; no temporary is left beside them.
    std::string bytes;
    for (int i = 0; i < 4; ++i) {
        if (!files.present[i]) continue;
        VCFUZZ_CHECK(vcfuzz::getFile(fileNames[i], bytes));
        VCFUZZ_CHECK(bytes == files.bytes[i]);
    }
    VCFUZZ_CHECK(filesInFolder() <= 4);
    if (!readable) return 0; // the game ends here, with its files as they were

    // Written back and read again, the game sees the same values; a second write is byte-identical.
    VCFUZZ_CHECK(writeAll(*loaded));
    std::string written[4];
    for (int i = 0; i < 4; ++i) VCFUZZ_CHECK(vcfuzz::getFile(fileNames[i], written[i]));
    const auto reloaded = std::make_unique<vc::World>();
    VCFUZZ_CHECK(vc::loadSaveFiles(*reloaded));
    VCFUZZ_CHECK(sameSaved(*loaded, *reloaded));
    VCFUZZ_CHECK(writeAll(*reloaded));
    for (int i = 0; i < 4; ++i) {
        VCFUZZ_CHECK(vcfuzz::getFile(fileNames[i], bytes));
        VCFUZZ_CHECK(bytes == written[i]);
    }
    VCFUZZ_CHECK(filesInFolder() == 4);
    return 0;
}
