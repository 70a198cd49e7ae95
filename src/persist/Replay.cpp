/*
 * Packs a recorded game into bytes and unpacks it again, refusing malformed input with a reason.
 * The layout is a magic, a header of numbers and texts, run-length coded frames and a checksum
 * over what precedes it. ReplayFrameWriter stores just what changed since the frame before, and
 * decodeFrames carries the former values on, so the two must agree on flags, field order and
 * starting values. The header writer and decodeReplay are paired in the same way. finish must run
 * before sealReplay, or the last record is lost.
 */
#include "persist/Replay.h"

#include "shell/MyEventReceiver.h"

#include <cstring>
#include <limits>

namespace vc {

const int replayKeys[replayKeyCount] = {KeyLeft, KeyUp, KeyRight, KeyDown, KeyX, KeyC, KeyEscape};

namespace {

constexpr char magic[4] = {'V', 'C', 'R', 'P'};
// A record's first byte holds these flags in its low three bits and the number of repeats in the
// upper five, hence at most 31. The byte 28 is 4 + (3 << 3): new keys follow, and the frame stands
// for itself and 3 repeats.
constexpr std::uint8_t hasFrameTime = 1, hasFrameRate = 2, hasKeys = 4;
constexpr int repeatShift = 3;
constexpr int maxRepeats = 31;
// Two bits a key for seven keys: (1 << 14) - 1 = 16383. The reader refuses a larger mask and
// encodeReplay cuts off the extra bits.
constexpr std::uint16_t allKeyBits = (1u << (2 * replayKeyCount)) - 1;

// Holds, for each byte value, the outcome of eight bitwise steps with the reflected CRC-32
// polynomial, so replayChecksum can take a whole byte at a time.
struct CrcTable {
    std::uint32_t entry[256];
    CrcTable() {
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entry[i] = c;
        }
    }
};

constexpr std::size_t checksumSize = 4;

// Writes seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes
// 0xAC, 0x02. Zero still takes one byte.
void putVarint(std::vector<std::uint8_t>& out, std::uint32_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(value));
}

void putText(std::vector<std::uint8_t>& out, const std::string& text) {
    const std::size_t n = text.size() < maxReplayTextLength ? text.size() : maxReplayTextLength;
    putVarint(out, static_cast<std::uint32_t>(n));
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
}

// Reads what the file holds and nothing past it; the first failure stays failed with its reason.
class ReplayReader {
public:
    // Keeps a pointer to the caller's bytes without copying, so they must outlive the reader.
    ReplayReader(const std::uint8_t* bytes, std::size_t count) : data(bytes), size(count) {}

    std::size_t left() const { return size - at; }
    bool failed() const { return failure != nullptr; }
    const char* reason() const { return failure; }
    void fail(const char* why) {
        if (!failure) failure = why;
    }

    // Five bytes carry up to 35 bits, so the result is gathered in 64 bits and held against the
    // limit before it is narrowed. A fifth byte that still announces another is refused, and value
    // is left alone on failure.
    bool varint(std::uint32_t& value, std::uint32_t limit, const char* tooLarge) {
        if (failure) return false;
        std::uint64_t result = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            if (at >= size) {
                fail("truncated");
                return false;
            }
            const std::uint8_t b = data[at++];
            result |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) {
                if (result > limit) {
                    fail(tooLarge);
                    return false;
                }
                value = static_cast<std::uint32_t>(result);
                return true;
            }
        }
        fail("overlong number");
        return false;
    }

    bool text(std::string& value, const char* what) {
        std::uint32_t n = 0;
        if (!varint(n, maxReplayTextLength, what)) return false;
        if (n > left()) {
            fail("truncated");
            return false;
        }
        value.assign(reinterpret_cast<const char*>(data + at), n);
        at += n;
        for (char c : value) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                fail("control character in text");
                return false;
            }
        }
        return true;
    }

    bool raw(void* out, std::size_t n) {
        if (failure) return false;
        if (n > left()) {
            fail("truncated");
            return false;
        }
        std::memcpy(out, data + at, n);
        at += n;
        return true;
    }

    bool byte(std::uint8_t& value) { return raw(&value, 1); }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    const char* failure = nullptr;
};

bool decodeFrames(ReplayReader& in, std::uint32_t count, std::vector<ReplayFrame>& frames) {
    // Each record byte stands for at most 32 frames: a count the bytes cannot hold is refused
    // before anything is reserved for it.
    if (count / (maxRepeats + 1) > in.left()) {
        in.fail("truncated");
        return false;
    }
    frames.clear();
    frames.reserve(count);
    // Carries frame time, rate and keys from record to record; a field whose flag is clear keeps
    // its former value. It must start out equal to the writer's last frame.
    ReplayFrame current;
    while (frames.size() < count) {
        std::uint8_t flags = 0;
        if (!in.byte(flags)) return false;
        std::uint32_t value = 0;
        if (flags & hasFrameTime) {
            if (!in.varint(value, maxReplayFrameTime, "frame time out of range")) return false;
            current.frameTime = static_cast<std::int32_t>(value);
        }
        if (flags & hasFrameRate) {
            if (!in.varint(value, maxReplayFrameRate, "frame rate out of range")) return false;
            current.frameRate = static_cast<std::int32_t>(value);
        }
        if (flags & hasKeys) {
            if (!in.varint(value, allKeyBits, "unknown key bits")) return false;
            current.keys = static_cast<std::uint16_t>(value);
        }
        const std::size_t run = 1 + (flags >> repeatShift);
        // The loop condition keeps count above frames.size(), so the subtraction cannot wrap.
        if (run > count - frames.size()) {
            in.fail("more frames than counted");
            return false;
        }
        frames.insert(frames.end(), run, current);
    }
    if (in.left() != 0) {
        in.fail("bytes after the last frame");
        return false;
    }
    return true;
}

} // namespace

// The standard CRC-32, starting from all ones and inverted at the end: no bytes give 0, and the
// text 123456789 gives 0xCBF43926. The table is built on the first call.
std::uint32_t replayChecksum(const std::uint8_t* data, std::size_t size) {
    static const CrcTable table;
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) c = table.entry[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Appends the checksum lowest byte first, the order decodeReplay reads. Bytes added or changed
// afterwards make the replay fail its check.
void sealReplay(std::vector<std::uint8_t>& bytes) {
    const std::uint32_t sum = replayChecksum(bytes.data(), bytes.size());
    for (std::size_t i = 0; i < checksumSize; ++i) bytes.push_back(static_cast<std::uint8_t>(sum >> (8 * i)));
}

// Holds one record back while frames repeat it. After a first frame, 31 equal ones raise its count
// to the limit, and the next equal one opens a new record with no flags set.
void ReplayFrameWriter::add(const ReplayFrame& frame) {
    std::uint8_t flags = 0;
    if (frame.frameTime != last.frameTime) flags |= hasFrameTime;
    if (frame.frameRate != last.frameRate) flags |= hasFrameRate;
    if (frame.keys != last.keys) flags |= hasKeys;
    if (flags == 0 && heldRepeats >= 0 && heldRepeats < maxRepeats) {
        ++heldRepeats;
        return;
    }
    // Must come before last changes, since finish writes the held record's values from it.
    finish();
    last = frame;
    heldFlags = flags;
    heldRepeats = 0;
}

// A count of -1 means that nothing is held, so a second call adds nothing.
void ReplayFrameWriter::finish() {
    if (heldRepeats < 0) return;
    out.push_back(static_cast<std::uint8_t>(heldFlags | heldRepeats << repeatShift));
    if (heldFlags & hasFrameTime) putVarint(out, static_cast<std::uint32_t>(last.frameTime));
    if (heldFlags & hasFrameRate) putVarint(out, static_cast<std::uint32_t>(last.frameRate));
    if (heldFlags & hasKeys) putVarint(out, last.keys);
    heldRepeats = -1;
}

void encodeReplayHeader(const Replay& replay, std::uint32_t frameCount, std::vector<std::uint8_t>& out) {
    out.insert(out.end(), magic, magic + sizeof magic);
    putVarint(out, replay.version);
    putText(out, replay.build);
    putText(out, replay.name);
    // A negative score is stored as 0, as a cast to unsigned would give a number above the
    // reader's limit.
    putVarint(out, static_cast<std::uint32_t>(replay.score < 0 ? 0 : replay.score));
    putVarint(out, replay.stage);
    putVarint(out, replay.kills);
    putVarint(out, frameCount);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(replay.randomState >> (8 * i)));
    putVarint(out, replay.engineClock);
}

std::int64_t recordedPlayMs(const Replay& replay) {
    std::int64_t total = 0;
    for (const ReplayFrame& frame : replay.frames) total += frame.frameTime;
    return total;
}

std::vector<std::uint8_t> encodeReplay(const Replay& replay) {
    std::vector<std::uint8_t> out;
    encodeReplayHeader(replay, static_cast<std::uint32_t>(replay.frames.size()), out);
    ReplayFrameWriter writer(out);
    for (const ReplayFrame& frame : replay.frames) {
        // Values the reader would refuse are clamped, so what is written can always be read.
        ReplayFrame f = frame;
        f.frameTime = f.frameTime < 0 ? 0 : (f.frameTime > maxReplayFrameTime ? maxReplayFrameTime : f.frameTime);
        f.frameRate = f.frameRate < 0 ? 0 : (f.frameRate > maxReplayFrameRate ? maxReplayFrameRate : f.frameRate);
        f.keys &= allKeyBits;
        writer.add(f);
    }
    writer.finish();
    sealReplay(out);
    return out;
}

// On failure out may already hold some of the fields, so its contents count just when true comes
// back.
bool decodeReplay(const std::uint8_t* data, std::size_t size, Replay& out, std::string& reason) {
    reason.clear();
    if (!data || size < sizeof magic || std::memcmp(data, magic, sizeof magic) != 0) {
        reason = "not a replay";
        return false;
    }
    // Any changed byte shows here, before a single count is believed.
    if (size < sizeof magic + checksumSize) {
        reason = "truncated";
        return false;
    }
    const std::size_t body = size - checksumSize;
    const std::uint32_t stored = static_cast<std::uint32_t>(data[body]) | static_cast<std::uint32_t>(data[body + 1]) << 8 |
                                 static_cast<std::uint32_t>(data[body + 2]) << 16 |
                                 static_cast<std::uint32_t>(data[body + 3]) << 24;
    if (stored != replayChecksum(data, body)) {
        reason = "checksum mismatch";
        return false;
    }
    ReplayReader in(data + sizeof magic, body - sizeof magic);
    std::uint32_t score = 0, frameCount = 0;
    std::uint8_t state[4] = {};
    // After a failure each further read returns at once and the first reason stands, so the header
    // fields are read in a row and checked together. A foreign version thus stops the parse before
    // fields that may be laid out differently.
    in.varint(out.version, std::numeric_limits<std::uint32_t>::max(), "unknown format version");
    if (!in.failed() && out.version != replayFormatVersion) in.fail("unknown format version");
    in.text(out.build, "build identity too long");
    in.text(out.name, "name too long");
    in.varint(score, static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()), "score out of range");
    in.varint(out.stage, 255, "stage out of range");
    in.varint(out.kills, std::numeric_limits<std::int32_t>::max(), "kills out of range");
    in.varint(frameCount, maxReplayFrames, "too many frames");
    in.raw(state, sizeof state);
    if (!in.failed()) {
        out.score = static_cast<std::int32_t>(score);
        out.randomState = static_cast<std::uint32_t>(state[0]) | static_cast<std::uint32_t>(state[1]) << 8 |
                          static_cast<std::uint32_t>(state[2]) << 16 | static_cast<std::uint32_t>(state[3]) << 24;
        // A zero state would make an xorshift generator yield zeros without end.
        if (out.randomState == 0) in.fail("random state is zero");
    }
    in.varint(out.engineClock, std::numeric_limits<std::uint32_t>::max(), "engine clock out of range");
    // Comes last because decodeFrames takes everything up to the checksum and refuses leftover
    // bytes.
    if (!in.failed()) decodeFrames(in, frameCount, out.frames);
    if (in.failed()) {
        reason = in.reason();
        return false;
    }
    return true;
}

} // namespace vc
