#include "persist/SaveFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace vc {

namespace {

constexpr const char* emptyTopName = "EMPTY";
// No save file is anywhere near this long; more is not read.
constexpr std::size_t maxSaveFileSize = 4096;

// Walks the bytes of a save file; a read past its end yields nothing and leaves the target as it was.
class ByteReader {
public:
    explicit ByteReader(const std::string& fileBytes) : bytes(fileBytes) {}

    bool byte(std::uint8_t& value) {
        if (at >= bytes.size()) return false;
        value = static_cast<std::uint8_t>(bytes[at++]);
        return true;
    }

    bool int32(std::int32_t& value) {
        if (bytes.size() - at < 4) {
            at = bytes.size(); // the file ends inside this value: nothing after it is read
            return false;
        }
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + i])) << (8 * i);
        at += 4;
        value = static_cast<std::int32_t>(v);
        return true;
    }

    // Copies up to `count` bytes (as many as the file still has) into `out`; returns how many.
    std::size_t chars(char* out, std::size_t count) {
        const std::size_t n = count < bytes.size() - at ? count : bytes.size() - at;
        std::memcpy(out, bytes.data() + at, n);
        at += n;
        return n;
    }

    void skip(std::size_t count) { at = count < bytes.size() - at ? at + count : bytes.size(); }

private:
    const std::string& bytes;
    std::size_t at = 0;
};

class ByteWriter {
public:
    void byte(std::uint8_t value) { bytes.push_back(static_cast<char>(value)); }
    void int32(std::int32_t value) {
        const auto v = static_cast<std::uint32_t>(value);
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    void chars(const char* text, std::size_t count) { bytes.append(text, count); }

    std::string bytes;
};

enum class ReadResult { Read, Missing, Unreadable };

ReadResult readWholeFile(const char* name, std::string& out) {
    std::FILE* file = std::fopen(name, "rb");
    if (!file) return errno == ENOENT ? ReadResult::Missing : ReadResult::Unreadable;
    char buffer[maxSaveFileSize];
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
    std::fclose(file);
    out.assign(buffer, n);
    return ReadResult::Read;
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes the new contents beside the file and renames them over it, so the old file stays whole
// until the new one is complete on disk.
bool replaceFile(const char* name, const std::string& bytes) {
    const std::string temporary = std::string(name) + ".new." + std::to_string(::getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (written && closed && std::rename(temporary.c_str(), name) == 0) return true;
    ::unlink(temporary.c_str());
    return false;
}

std::size_t nameLength(const char* slot, std::size_t limit) {
    std::size_t n = 0;
    while (n < limit && slot[n] != '\0') ++n;
    return n;
}

std::string settingsBytes(const World& world) {
    ByteWriter out;
    out.byte(world.musicOn ? 1 : 0);
    out.byte(world.soundOn ? 1 : 0);
    return out.bytes;
}

std::string playerNameBytes(const World& world) {
    ByteWriter out;
    // Never write a length the loader would refuse: that file would stop every later start.
    const std::size_t n = nameLength(world.playerName, maxPlayerNameLength);
    out.byte(static_cast<std::uint8_t>(n));
    out.chars(world.playerName, n);
    return out.bytes;
}

std::string statsBytes(const World& world) {
    ByteWriter out;
    for (std::int32_t value : {world.statHoursPlayed, world.statMinutesPlayed, world.statSecondsPlayed,
                               world.statTimesPlayed, world.statTotalScore, world.statShipsDestroyed,
                               world.statBeatenGame, world.statBulletsShot})
        out.int32(value);
    return out.bytes;
}

std::string scoresBytes(const World& world) {
    ByteWriter out;
    for (int i = 0; i < topTableSize; ++i) {
        const std::size_t n = nameLength(world.topNames[i], maxTopNameLength);
        out.byte(static_cast<std::uint8_t>(n));
        out.chars(world.topNames[i], n);
        out.int32(world.topScores[i]);
    }
    return out.bytes;
}

void loadSettings(World& world) {
    std::string bytes;
    const ReadResult result = readWholeFile(settingsFileName, bytes);
    if (result == ReadResult::Missing) replaceFile(settingsFileName, settingsBytes(world));
    if (result != ReadResult::Read) return;
    ByteReader in(bytes);
    std::uint8_t value = 0;
    if (in.byte(value)) world.musicOn = value != 0;
    if (in.byte(value)) world.soundOn = value != 0;
}

bool loadPlayerName(World& world) {
    std::string bytes;
    const ReadResult result = readWholeFile(playerNameFileName, bytes);
    if (result == ReadResult::Missing) replaceFile(playerNameFileName, playerNameBytes(world));
    if (result != ReadResult::Read) return true;
    ByteReader in(bytes);
    std::uint8_t lengthByte = 0;
    if (!in.byte(lengthByte)) return true;
    const int n = static_cast<std::int8_t>(lengthByte);
    if (n < 0 || n > maxPlayerNameLength) return false;
    std::memset(world.playerName, 0, sizeof world.playerName);
    in.chars(world.playerName, static_cast<std::size_t>(n));
    return true;
}

void loadStats(World& world) {
    std::string bytes;
    const ReadResult result = readWholeFile(statsFileName, bytes);
    if (result == ReadResult::Missing) replaceFile(statsFileName, statsBytes(world));
    if (result != ReadResult::Read) return;
    ByteReader in(bytes);
    for (std::int32_t* value : {&world.statHoursPlayed, &world.statMinutesPlayed, &world.statSecondsPlayed,
                                &world.statTimesPlayed, &world.statTotalScore, &world.statShipsDestroyed,
                                &world.statBeatenGame, &world.statBulletsShot})
        in.int32(*value);
}

void loadScores(World& world) {
    // Entries a short file does not reach stay empty.
    for (int i = 0; i < topTableSize; ++i) {
        std::memset(world.topNames[i], 0, nameSlotSize);
        std::strcpy(world.topNames[i], emptyTopName);
        world.topScores[i] = 0;
    }
    std::string bytes;
    const ReadResult result = readWholeFile(scoresFileName, bytes);
    if (result == ReadResult::Missing) replaceFile(scoresFileName, scoresBytes(world));
    if (result != ReadResult::Read) return;
    ByteReader in(bytes);
    for (int i = 0; i < topTableSize; ++i) {
        std::uint8_t n = 0;
        if (!in.byte(n)) return;
        char* slot = world.topNames[i];
        std::memset(slot, 0, nameSlotSize);
        // A name longer than its slot keeps what fits; the rest of it is passed over so the
        // score that follows is still read from its place.
        const std::size_t kept = n < maxTopNameLength ? n : maxTopNameLength;
        in.chars(slot, kept);
        in.skip(n - kept);
        in.int32(world.topScores[i]);
    }
}

} // namespace

bool loadSaveFiles(World& world) {
    loadSettings(world);
    if (!loadPlayerName(world)) return false;
    loadStats(world);
    loadScores(world);
    return true;
}

bool writeSettings(const World& world) { return replaceFile(settingsFileName, settingsBytes(world)); }
bool writePlayerName(const World& world) { return replaceFile(playerNameFileName, playerNameBytes(world)); }
bool writeStats(const World& world) { return replaceFile(statsFileName, statsBytes(world)); }
bool writeScores(const World& world) { return replaceFile(scoresFileName, scoresBytes(world)); }

void addPlayedGame(World& world) {
    // Carried in 64 bits so that stored values near the 32-bit limits wrap like the file's
    // two's-complement numbers instead of overflowing.
    std::int64_t seconds = std::int64_t{world.statSecondsPlayed} + world.playTime / 1000;
    std::int64_t minutes = world.statMinutesPlayed;
    std::int64_t hours = world.statHoursPlayed;
    if (seconds >= 60) {
        minutes += seconds / 60;
        seconds %= 60;
    }
    if (minutes >= 60) {
        hours += minutes / 60;
        minutes %= 60;
    }
    world.statSecondsPlayed = static_cast<std::int32_t>(static_cast<std::uint32_t>(seconds));
    world.statMinutesPlayed = static_cast<std::int32_t>(static_cast<std::uint32_t>(minutes));
    world.statHoursPlayed = static_cast<std::int32_t>(static_cast<std::uint32_t>(hours));

    // The score cut toward zero, held to the 32-bit range.
    const double score = world.score;
    std::int32_t whole = 0;
    if (score >= 2147483647.0) whole = 2147483647;
    else if (score <= -2147483648.0) whole = -2147483647 - 1;
    else if (score == score) whole = static_cast<std::int32_t>(score);
    world.statTotalScore = static_cast<std::int32_t>(static_cast<std::uint32_t>(world.statTotalScore) +
                                                     static_cast<std::uint32_t>(whole));
}

} // namespace vc
