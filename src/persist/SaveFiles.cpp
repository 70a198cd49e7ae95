#include "persist/SaveFiles.h"

#include "persist/ReplayRecorder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include <climits>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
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

} // namespace

// Only a regular file is read: a named pipe would block start-up for ever, a device or a folder
// is nothing the game wrote. Links are followed, as the player made them.
SaveFileRead readSaveFile(const char* name, std::string& out) {
    struct stat info {};
    if (::stat(name, &info) != 0) return errno == ENOENT ? SaveFileRead::Missing : SaveFileRead::Unreadable;
    if (!S_ISREG(info.st_mode)) return SaveFileRead::Unreadable;
    const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return SaveFileRead::Unreadable;
    // Swapped for something else between the two looks: not ours to read either.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return SaveFileRead::Unreadable;
    }
    char buffer[maxSaveFileSize];
    std::size_t n = 0;
    bool failed = false;
    while (n < sizeof buffer) {
        const ssize_t got = ::read(fd, buffer + n, sizeof buffer - n);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failed = true;
        if (got <= 0) break;
        n += static_cast<std::size_t>(got);
    }
    ::close(fd);
    if (failed) return SaveFileRead::Unreadable;
    out.assign(buffer, n);
    return SaveFileRead::Read;
}

namespace {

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

// The new contents are written beside the file under ".<name>.save-XXXXXX", a name made at
// random and created exclusively (mkostemp), so no link planted there is ever followed.
constexpr const char* temporaryInfix = ".save-";
constexpr std::size_t temporaryRandomLength = 6;

std::string temporaryPattern(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    return folder + "." + base + temporaryInfix + std::string(temporaryRandomLength, 'X');
}

// Where the file's contents really live: a save file that is a link is written through to the
// file it points at. Empty when there is nothing to be written.
std::string writeTarget(const char* name) {
    struct stat info {};
    if (::lstat(name, &info) != 0) return errno == ENOENT ? name : std::string();
    if (!S_ISLNK(info.st_mode)) return name;
    char resolved[PATH_MAX];
    if (::realpath(name, resolved)) return resolved;
    if (errno != ENOENT) return std::string();
    // A link to nowhere yet: the file is made where it points.
    const ssize_t n = ::readlink(name, resolved, sizeof resolved - 1);
    if (n <= 0) return std::string();
    const std::string pointee(resolved, static_cast<std::size_t>(n));
    const std::string linkPath(name);
    const std::size_t slash = linkPath.rfind('/');
    if (pointee[0] == '/' || slash == std::string::npos) return pointee;
    return linkPath.substr(0, slash + 1) + pointee;
}

// Writes the new contents beside the file and renames them over it, so the old file stays whole
// until the new one is complete on disk. Where no new file can be made (a folder without write
// permission, a file system out of inodes) the save fails and the old file is left exactly as it
// was: rewriting it in place could stop half-way at a full disk and leave neither version. A file
// the player made read-only, or anything but a regular file, is left alone.
bool replaceFile(const char* name, const std::string& bytes) {
    const std::string target = writeTarget(name);
    if (target.empty()) return false;
    struct stat info {};
    const bool exists = ::stat(target.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) return false;
    if (exists && (!S_ISREG(info.st_mode) || (info.st_mode & S_IWUSR) == 0)) return false;

    std::string temporary = temporaryPattern(target);
    const int fd = ::mkostemp(&temporary[0], O_CLOEXEC);
    if (fd < 0) return false;
    // mkostemp makes it private; the saved file keeps the permissions it had, or gets the usual ones.
    mode_t mode = 0;
    if (exists) {
        mode = info.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    const bool written = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (written && closed && std::rename(temporary.c_str(), target.c_str()) == 0) return true;
    ::unlink(temporary.c_str());
    return false;
}

// Temporary files of a save that a kill cut short, of the named files in one folder.
void removeLeftTemporaries(const char* folderName, std::initializer_list<const char*> names) {
    DIR* folder = ::opendir(folderName);
    if (!folder) return;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string entryName = entry->d_name;
        for (const char* name : names) {
            const std::string prefix = std::string(".") + name + temporaryInfix;
            if (entryName.size() != prefix.size() + temporaryRandomLength || entryName.compare(0, prefix.size(), prefix) != 0)
                continue;
            const std::string path = std::string(folderName) + "/" + entryName;
            struct stat info {};
            if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(path.c_str());
        }
    }
    ::closedir(folder);
}

// The file's load result: a missing one is made with the defaults, an unreadable one is kept.
bool loadedFrom(World& world, const char* name, std::uint8_t bit, const std::string& defaults, std::string& bytes) {
    const SaveFileRead result = readKeptFile(world, name, bit, bytes);
    if (result == SaveFileRead::Missing) replaceFile(name, defaults);
    return result == SaveFileRead::Read;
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
    if (!loadedFrom(world, settingsFileName, settingsFileBit, settingsBytes(world), bytes)) return;
    ByteReader in(bytes);
    std::uint8_t value = 0;
    if (in.byte(value)) world.musicOn = value != 0;
    if (in.byte(value)) world.soundOn = value != 0;
}

bool loadPlayerName(World& world) {
    std::string bytes;
    if (!loadedFrom(world, playerNameFileName, playerNameFileBit, playerNameBytes(world), bytes)) return true;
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
    if (!loadedFrom(world, statsFileName, statsFileBit, statsBytes(world), bytes)) return;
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
    if (!loadedFrom(world, scoresFileName, scoresFileBit, scoresBytes(world), bytes)) return;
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
    removeLeftTemporaries(".", {settingsFileName, playerNameFileName, statsFileName, scoresFileName, optionsFileName});
    removeLeftTemporaries(replayFolderName, {lastReplayBaseName, bestReplayBaseName});
    world.unreadableSaveFiles &= optionsFileBit; // the options file is read before these, on its own
    loadSettings(world);
    if (!loadPlayerName(world)) return false;
    loadStats(world);
    loadScores(world);
    return true;
}

bool writeSettings(const World& world) {
    return writeKeptFile(world, settingsFileBit, settingsFileName, settingsBytes(world));
}
bool writePlayerName(const World& world) {
    return writeKeptFile(world, playerNameFileBit, playerNameFileName, playerNameBytes(world));
}
bool writeStats(const World& world) { return writeKeptFile(world, statsFileBit, statsFileName, statsBytes(world)); }
bool writeScores(const World& world) { return writeKeptFile(world, scoresFileBit, scoresFileName, scoresBytes(world)); }
bool replaceSaveFile(const char* path, const std::string& bytes) { return replaceFile(path, bytes); }

SaveFileRead readKeptFile(World& world, const char* name, std::uint8_t bit, std::string& bytes) {
    const SaveFileRead result = readSaveFile(name, bytes);
    if (result == SaveFileRead::Unreadable) world.unreadableSaveFiles |= bit;
    else world.unreadableSaveFiles &= static_cast<std::uint8_t>(~bit);
    return result;
}

bool writeKeptFile(const World& world, std::uint8_t bit, const char* name, const std::string& bytes) {
    if (world.unreadableSaveFiles & bit) return false;
    return replaceFile(name, bytes);
}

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
