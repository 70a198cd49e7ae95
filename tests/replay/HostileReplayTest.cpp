// Replays that are cut short, changed, lie about their counts or hold impossible values are
// refused with a reason, never read past their bytes and never reserve what the bytes cannot back.
// Apart from the checksum cases, every input carries a right checksum, so the reader's checks
// beyond it are what is tested.
#include "persist/Replay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds replay bytes by hand and checks that vc::decodeReplay turns down each malformed one.
// Bytes appends raw bytes, numbers and texts, and header() uses it to lay out the fields of a
// Header, a record whose defaults are valid. with() spoils one field of such a record, and
// oneFrame() adds a complete frame, so a case differs from a good replay only where it means to.
// The first test seals and decodes each case and compares the reason; the second starts from the
// game's own encoder and damages its output byte by byte.
class Bytes {
public:
    Bytes& raw(std::initializer_list<std::uint8_t> values) {
        out.insert(out.end(), values);
        return *this;
    }
    // Seven bits go into each byte, lowest first, and the top bit says that more follow. 200 gives
    // 0xC8 and then, after the shift leaves 1, 0x01; zero still writes one byte, because the last
    // push is outside the loop.
    Bytes& number(std::uint64_t value) {
        while (value >= 0x80) {
            out.push_back(static_cast<std::uint8_t>(value | 0x80));
            value >>= 7;
        }
        out.push_back(static_cast<std::uint8_t>(value));
        return *this;
    }
    // The length goes first, as a number, so a text may hold a line break or be empty. To make a
    // length that lies, a case has to use raw() instead.
    Bytes& text(const std::string& s) {
        number(s.size());
        out.insert(out.end(), s.begin(), s.end());
        return *this;
    }
    std::vector<std::uint8_t> out;
};

// Most fields are 64 bits wide so that a case can hold values the format refuses, such as a score
// of 1 << 31 or a clock of 1 << 32.
struct Header {
    std::uint64_t version = vc::replayFormatVersion;
    std::string build = "b";
    std::string name = "n";
    std::uint64_t score = 10, stage = 1, kills = 2, frames = 1;
    // Must not be zero in a good replay: the reader refuses zero with its own reason.
    std::uint32_t state = 1;
    std::uint64_t clock = 1000;
};

// The order of the calls is the file's layout and has to match the reader's, or cases would fail
// at the wrong field.
Bytes header(const Header& h) {
    Bytes b;
    b.raw({'V', 'C', 'R', 'P'}).number(h.version).text(h.build).text(h.name);
    b.number(h.score).number(h.stage).number(h.kills).number(h.frames);
    // The state is four fixed bytes, lowest first, unlike the numbers around it: 1 becomes 1, 0,
    // 0, 0.
    b.raw({static_cast<std::uint8_t>(h.state), static_cast<std::uint8_t>(h.state >> 8),
           static_cast<std::uint8_t>(h.state >> 16), static_cast<std::uint8_t>(h.state >> 24)});
    b.number(h.clock);
    return b;
}

// A plain function pointer is enough because the cases pass lambdas that capture nothing.
Header with(void (*change)(Header&)) {
    Header h;
    change(h);
    return h;
}

// One frame with every input given: flags 7, frame time 16, rate 60, no keys.
Bytes oneFrame(Bytes b) { return b.raw({7}).number(16).number(60).number(0), b; }

TEST(HostileReplay, EachIsRefusedWithItsReason) {
    // Frame records open with a flags byte: 1, 2 and 4 announce a time, a rate and keys, and the
    // bits above them repeat the frame. So 7 | 5 << 3 runs past the single frame the header
    // counts, while a lone 0 gives no inputs and leaves two of three counted frames missing.
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* reason;
        // Cases that leave this out are sealed; false keeps the bytes as written, for input that
        // must fail at or before the checksum.
        bool sealed = true;
    } cases[] = {
        {"empty", {}, "not a replay", false},
        {"another file", {'P', 'K', 3, 4, 0, 0}, "not a replay"},
        {"no checksum", oneFrame(header(Header{})).out, "checksum mismatch", false},
        {"only the magic", {'V', 'C', 'R', 'P'}, "truncated", false},
        {"newer format", oneFrame(header(with([](Header& h) { h.version = 2; }))).out, "unknown format version"},
        {"largest version", oneFrame(header(with([](Header& h) { h.version = 0xFFFFFFFFu; }))).out,
         "unknown format version"},
        {"build identity too long",
         oneFrame(header(with([](Header& h) { h.build = std::string(201, 'x'); }))).out, "build identity too long"},
        {"name longer than its bytes", Bytes().raw({'V', 'C', 'R', 'P', 1, 1, 'b', 50, 'n'}).out, "truncated"},
        {"name with a line break", oneFrame(header(with([](Header& h) { h.name = "a\nverdict verified"; }))).out,
         "control character in text"},
        {"score beyond 32 bits", oneFrame(header(with([](Header& h) { h.score = 1ull << 31; }))).out,
         "score out of range"},
        {"number that never ends",
         Bytes().raw({'V', 'C', 'R', 'P', 1, 1, 'b', 1, 'n', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1}).out,
         "overlong number"},
        {"more frames than any game", oneFrame(header(with([](Header& h) { h.frames = vc::maxReplayFrames + 1; }))).out,
         "too many frames"},
        {"frame count the bytes cannot hold",
         oneFrame(header(with([](Header& h) { h.frames = 1'000'000; }))).out, "truncated"},
        {"engine clock beyond 32 bits", oneFrame(header(with([](Header& h) { h.clock = 1ull << 32; }))).out,
         "engine clock out of range"},
        {"zero generator state", oneFrame(header(with([](Header& h) { h.state = 0; }))).out,
         "random state is zero"},
        {"frame time beyond 31 bits", header(Header{}).raw({1}).number(1ull << 31).out, "frame time out of range"},
        {"frame rate beyond 31 bits", header(Header{}).raw({2}).number(1ull << 31).out, "frame rate out of range"},
        {"keys the game has not", header(Header{}).raw({4}).number(1u << 14).out, "unknown key bits"},
        {"run past the frame count", header(Header{}).raw({7 | 5 << 3, 16, 60, 0}).out, "more frames than counted"},
        {"bytes after the last frame", oneFrame(header(Header{})).raw({0}).out, "bytes after the last frame"},
        {"frames missing", header(with([](Header& h) { h.frames = 3; })).raw({0}).out, "truncated"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Sealing changes the vector, and the case is const, so a copy is sealed.
        std::vector<std::uint8_t> bytes = c.bytes;
        if (c.sealed) vc::sealReplay(bytes);
        vc::Replay out;
        std::string reason;
        EXPECT_FALSE(vc::decodeReplay(bytes.data(), bytes.size(), out, reason));
        // The exact reason matters: a case refused by some other check would otherwise pass
        // without reaching the one it was written for.
        EXPECT_EQ(reason, c.reason);
    }
}

TEST(HostileReplay, EveryCutAndEveryChangedByteOfAReplayIsRefused) {
    vc::Replay r;
    r.build = "build";
    r.name = "name";
    r.score = 5000;
    r.stage = 2;
    r.kills = 3;
    r.randomState = 0x01020304;
    // The time differs between neighbours (16, 17, 18, 16...), so no two adjacent frames are equal
    // and they cannot fold into runs. The cuts and changes below then fall in many separate
    // records.
    for (int i = 0; i < 50; ++i) r.frames.push_back({16 + i % 3, 60 - i % 2, static_cast<std::uint16_t>(i % 5)});
    const std::vector<std::uint8_t> bytes = vc::encodeReplay(r);
    // Stops one short of the full size, since the whole replay is valid; n = 0 tries an empty
    // input.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        // A copy of exactly n bytes, so a read past them is caught by the sanitizers too.
        const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        vc::Replay out;
        std::string reason;
        EXPECT_FALSE(vc::decodeReplay(cut.data(), cut.size(), out, reason));
        EXPECT_FALSE(reason.empty());
    }
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        SCOPED_TRACE(at);
        std::vector<std::uint8_t> changed = bytes;
        // Flipping one bit guarantees a different byte, and 0x40 leaves the top bit alone, so a
        // number keeps its length in bytes.
        changed[at] ^= 0x40;
        vc::Replay out;
        std::string reason;
        EXPECT_FALSE(vc::decodeReplay(changed.data(), changed.size(), out, reason));
    }
    // The undamaged bytes must decode, or a reader that refused everything would pass both loops.
    vc::Replay out;
    std::string reason;
    EXPECT_TRUE(vc::decodeReplay(bytes.data(), bytes.size(), out, reason)) << reason;
}

} // namespace
