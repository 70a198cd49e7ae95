/*
 * Gathers each Play frame's inputs as records in a buffer reserved once, then packs a finished
 * game into replay files. beforeLogic opens a recording and adds the frame, afterLogic closes it
 * once play is left, and saveGame joins header, records and checksum; the flags active, ended and
 * overflowed carry the state between these calls. Both readers share one size-capped loop, and
 * writeReplayFiles reads the kept best back before deciding whether to replace it.
 */
#include "persist/ReplayRecorder.h"

#include "math/MathLib.h"
#include "persist/BuildIdentity.h"
#include "persist/GameOverScreen.h"
#include "persist/SaveFiles.h"
#include "shell/MyEventReceiver.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vc {

// Held keys take the low seven bits and fresh presses the next seven: key 2 held and just pressed
// sets bits 2 and 9, giving 516. restoreReplayKeys undoes exactly this layout, so the two must
// change together.
std::uint16_t replayKeyBits(const MyEventReceiver& keys) {
    std::uint16_t bits = 0;
    for (int i = 0; i < replayKeyCount; ++i) {
        if (keys.isKeyDown(replayKeys[i])) bits |= static_cast<std::uint16_t>(1u << i);
        if (keys.isKeyPressed(replayKeys[i])) bits |= static_cast<std::uint16_t>(1u << (replayKeyCount + i));
    }
    return bits;
}

void restoreReplayKeys(MyEventReceiver& keys, std::uint16_t bits) {
    for (int i = 0; i < replayKeyCount; ++i)
        keys.restoreKey(replayKeys[i], (bits >> i) & 1u, (bits >> (replayKeyCount + i)) & 1u);
}

ReplayRecorder::ReplayRecorder() : writer(frameBytes) { frameBytes.reserve(replayRecordCapacity); }

void ReplayRecorder::beforeLogic(const World& world) {
    if (world.gameState != GameState::Play) return;
    if (!active) {
        frameBytes.clear();
        writer.reset();
        header = Replay{};
        // Taken before the first frame's logic can draw a random number, since playback seeds its
        // generator with this value before running that frame.
        header.randomState = randomState();
        header.engineClock = world.engineClock;
        frameCount = 0;
        // The statistic runs on across games, so only the difference belongs to this one: 40 at
        // the start and 52 at the end record 12 kills.
        killsAtStart = world.statShipsDestroyed;
        active = true;
        ended = false;
        overflowed = false;
    }
    if (overflowed) return;
    // Leaves room for two records, 32 bytes: the held one that add may write out, and the one
    // finish writes at the end.
    if (frameCount >= maxReplayFrames || frameBytes.size() + 2 * maxFrameRecordSize > frameBytes.capacity()) {
        // The recording stays active, so the rest of this game is skipped rather than taken for a
        // new one; afterLogic then leaves ended false and nothing is saved.
        overflowed = true;
        return;
    }
    ReplayFrame frame;
    frame.frameTime = world.frameTime;
    frame.frameRate = world.frameRate;
    frame.keys = world.receiver ? replayKeyBits(*world.receiver) : 0;
    writer.add(frame);
    ++frameCount;
}

void ReplayRecorder::afterLogic(const World& world) {
    // The game is over once play is left: for the name entry, or first for a won game's ending.
    if (!active || world.gameState == GameState::Play) return;
    writer.finish();
    active = false;
    ended = !overflowed;
    header.score = wholeScore(world.score);
    header.stage = world.lastGameStage;
    header.kills = static_cast<std::uint32_t>(world.statShipsDestroyed - killsAtStart);
}

void ReplayRecorder::saveGame(const World& world) {
    // Cleared before the early return, so a game that was not kept doesn't leave the previous
    // game's bytes behind.
    lastBytes.clear();
    if (!ended) return;
    ended = false;
    header.build = buildIdentity();
    header.name.assign(world.playerName, strnlen(world.playerName, sizeof world.playerName));
    encodeReplayHeader(header, frameCount, lastBytes);
    lastBytes.insert(lastBytes.end(), frameBytes.begin(), frameBytes.end());
    sealReplay(lastBytes);
    writeReplayFiles(header, lastBytes);
}

namespace {

bool readAllFrom(int fd, std::vector<std::uint8_t>& bytes, std::string& reason) {
    bytes.clear();
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            reason = "cannot read";
            return false;
        }
        if (n == 0) return true;
        // Checked before the insert, so the buffer never holds more than the limit; a file of
        // exactly that size still passes.
        if (bytes.size() + static_cast<std::size_t>(n) > maxReplayFileSize) {
            reason = "file too large";
            return false;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
}

} // namespace

bool readReplayFile(const char* path, std::vector<std::uint8_t>& bytes, std::string& reason) {
    // Only regular files are opened, so a named pipe never blocks the reader.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = "cannot open";
        return false;
    }
    struct stat info {};
    // Asks the open descriptor, not the path, so the file checked is the one read.
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (!ok) reason = "not a regular file";
    if (ok && static_cast<std::uint64_t>(info.st_size) > maxReplayFileSize) {
        reason = "file too large";
        ok = false;
    }
    ok = ok && readAllFrom(fd, bytes, reason);
    ::close(fd);
    return ok;
}

bool readReplayStream(int fd, std::vector<std::uint8_t>& bytes, std::string& reason) {
    return readAllFrom(fd, bytes, reason);
}

bool writeReplayFiles(const Replay& replay, const std::vector<std::uint8_t>& bytes) {
    if (::mkdir(replayFolderName, 0777) != 0 && errno != EEXIST) return false;
    const std::string contents(bytes.begin(), bytes.end());
    const bool lastWritten = replaceSaveFile(lastReplayFileName, contents);

    std::vector<std::uint8_t> bestBytes;
    std::string reason;
    Replay best;
    // The order matters: best.score counts only after a successful decode. An equal score keeps
    // the older best.
    const bool bestKept = readReplayFile(bestReplayFileName, bestBytes, reason) &&
                          decodeReplay(bestBytes.data(), bestBytes.size(), best, reason) &&
                          best.score >= replay.score;
    // A best file that cannot be read as a replay (a save cut short, damaged bytes) shows no game,
    // so this one takes its place; replaceSaveFile still leaves links to elsewhere, pipes and
    // read-only files alone.
    if (!bestKept) replaceSaveFile(bestReplayFileName, contents);
    return lastWritten;
}

} // namespace vc
