#pragma once
// Records the game being played: each Play frame's outside inputs, from the frame a game starts
// to its game over. Its buffer is reserved once, when it is made, so recording never allocates
// in a frame; a game too long for it is not kept.
#include "persist/Replay.h"
#include "stage/World.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vc {

// The replay files, in "replays/" beside the save files: the last game and the best one.
constexpr const char* replayFolderName = "replays";
constexpr const char* lastReplayBaseName = "last.vcreplay";
constexpr const char* bestReplayBaseName = "best.vcreplay";
constexpr const char* lastReplayFileName = "replays/last.vcreplay";
constexpr const char* bestReplayFileName = "replays/best.vcreplay";
// As much as a replay file may hold, less room for its header: millions of frames (hours at 1,000
// frames a second). Reserved, not touched: only the pages a game fills take memory.
constexpr std::size_t replayRecordCapacity = maxReplayFileSize - 1024;

// The key bits of ReplayFrame::keys for the receiver's tables as they are now.
std::uint16_t replayKeyBits(const MyEventReceiver& keys);
// Sets the receiver's tables for the game's keys from a frame's key bits.
void restoreReplayKeys(MyEventReceiver& keys, std::uint16_t bits);

class ReplayRecorder {
public:
    ReplayRecorder();

    // Before a frame's logic: while the world is in Play, records the frame's inputs; the first
    // Play frame after a game over (or ever) starts a new recording.
    void beforeLogic(const World& world);
    // After the frame's logic: the frame that brought the game over closes the recording.
    void afterLogic(const World& world);
    // After the name entry: puts the name in, encodes the game and writes "last" (and "best"
    // when it beats the best kept). Nothing is written for a game that was not wholly recorded.
    void saveGame(const World& world);

    bool recording() const { return active; }
    // Frames recorded of the game being (or last) recorded.
    std::uint32_t recordedFrames() const { return frameCount; }
    // The encoded last game once saveGame has run (empty when it was not kept).
    const std::vector<std::uint8_t>& lastReplayBytes() const { return lastBytes; }

private:
    std::vector<std::uint8_t> frameBytes;
    ReplayFrameWriter writer;
    Replay header;
    std::uint32_t frameCount = 0;
    std::int32_t killsAtStart = 0;
    bool active = false;
    bool ended = false;     // a whole game is recorded, waiting for its name
    bool overflowed = false;
    std::vector<std::uint8_t> lastBytes;
};

// Writes the replay into the replay folder (made when missing) as the last game, and as the
// best when no readable best holds a higher score. Returns whether "last" was written.
bool writeReplayFiles(const Replay& replay, const std::vector<std::uint8_t>& bytes);
// Reads a replay file of at most maxReplayFileSize bytes; false with a reason otherwise.
bool readReplayFile(const char* path, std::vector<std::uint8_t>& bytes, std::string& reason);
// Reads standard input the same way.
bool readReplayStream(int fd, std::vector<std::uint8_t>& bytes, std::string& reason);

} // namespace vc
