#pragma once
// A recorded game: everything the Play logic reads from outside the world, from the frame a game
// starts to its game over, so the game's own logic can play it again frame for frame.
//
// File layout (all integers are unsigned LEB128 varints unless said otherwise):
//   "VCRP"                      4 bytes
//   version                     varint (replayFormatVersion)
//   build identity              varint length, bytes
//   player name                 varint length, bytes
//   score, stage, kills         varints
//   frame count                 varint
//   random state                4 bytes, little-endian
//   engine clock                varint: the engine's animation clock at the start (drawing only)
//   frame records               until the frame count is reached
//   checksum                    4 bytes, little-endian: CRC-32 of every byte before it
// A frame record starts with one byte: bit 0 frameTime follows, bit 1 the frame-rate reading
// follows, bit 2 the key bits follow, bits 3..7 how many more frames repeat the same inputs.
// What does not follow is the same as in the frame before (0 before the first frame).
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace vc {

constexpr std::uint32_t replayFormatVersion = 1;
// The longest build identity or player name a replay may hold.
constexpr std::size_t maxReplayTextLength = 200;
// More than two hours at 1,000 frames a second (the longest play a replay is checked for, at a
// rate an unlimited frame cap reaches), and few enough that a decoded replay stays within about a
// hundred megabytes whatever a file claims.
constexpr std::uint32_t maxReplayFrames = 8'000'000;
// Any frame time the main loop can give the logic (it never gives a negative one): a game
// stopped for hours (Ctrl+Z) and resumed records a frame that long.
constexpr std::int32_t maxReplayFrameTime = std::numeric_limits<std::int32_t>::max();
// Any frame-rate reading the game can give: a tiny frame of a fast machine, or a headless one,
// reads hundreds of thousands.
constexpr std::int32_t maxReplayFrameRate = std::numeric_limits<std::int32_t>::max();
// A replay is checked for this much play (its frame times added up) at most, whatever its frame
// rate: two hours, longer than any real game.
constexpr std::uint32_t defaultReplayPlaySeconds = 2 * 60 * 60;
// The most a limit on play may be set to: a week.
constexpr std::uint32_t maxReplayPlaySeconds = 7 * 24 * 60 * 60;
// No replay file is read past this size.
constexpr std::size_t maxReplayFileSize = 16u << 20;

// The keys the Play logic reads, in the order of their bits in ReplayFrame::keys: bit i is key i
// held, bit 7 + i is key i pressed since the frame before.
constexpr int replayKeyCount = 7;
extern const int replayKeys[replayKeyCount];

struct ReplayFrame {
    std::int32_t frameTime = 0;  // ms, as the frame's logic saw it
    std::int32_t frameRate = 0;  // the frame-rate reading background traffic uses
    std::uint16_t keys = 0;
};

struct Replay {
    std::uint32_t version = replayFormatVersion;
    std::string build;
    std::string name;  // empty until the name entry fills it
    std::int32_t score = 0;
    std::uint32_t stage = 0;
    std::uint32_t kills = 0;
    std::uint32_t randomState = 0;
    // Only the drawing reads it: a window replay's flames start where the game's were.
    std::uint32_t engineClock = 0;
    std::vector<ReplayFrame> frames;
};

// Appends frame records, folding runs of equal frames into one record.
class ReplayFrameWriter {
public:
    explicit ReplayFrameWriter(std::vector<std::uint8_t>& bytes) : out(bytes) {}
    // Appends nothing while the frame repeats the one before (up to the run's end); never
    // allocates when `bytes` has room reserved.
    void add(const ReplayFrame& frame);
    // Writes the record still held back; call once after the last frame.
    void finish();
    // Forgets the frames before, for a new run of records.
    void reset() {
        last = ReplayFrame{};
        heldRepeats = -1;
    }

private:
    std::vector<std::uint8_t>& out;
    ReplayFrame last;
    std::uint8_t heldFlags = 0;
    int heldRepeats = -1;  // -1: no record held
};

// A frame record's bytes at most: its flag byte and three five-byte varints.
constexpr std::size_t maxFrameRecordSize = 16;

// The play a replay holds: its frame times added up, in milliseconds.
std::int64_t recordedPlayMs(const Replay& replay);

std::vector<std::uint8_t> encodeReplay(const Replay& replay);
// CRC-32 (the zlib one) of the bytes; a replay ends with that of the bytes before it.
std::uint32_t replayChecksum(const std::uint8_t* data, std::size_t size);
// Appends the checksum of everything in `bytes` so far: the last step of encoding.
void sealReplay(std::vector<std::uint8_t>& bytes);
// The header fields before the frame records (everything but the frames themselves).
void encodeReplayHeader(const Replay& replay, std::uint32_t frameCount, std::vector<std::uint8_t>& out);
// Never crashes nor reads past the bytes given; every count is checked against what is present.
// On refusal returns false with a short reason and leaves `out` in an unspecified state.
bool decodeReplay(const std::uint8_t* data, std::size_t size, Replay& out, std::string& reason);

} // namespace vc
