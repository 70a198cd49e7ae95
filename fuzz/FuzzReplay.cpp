// A replay file from hostile bytes: decoding never crashes nor reads past the input; what it
// accepts has no more frames than the limit or than its bytes can stand for, and encodes to bytes
// that decode to the same record and encode again to the same bytes.
//
// Input: one mode byte, then the file. With the mode's low bit set the file gets its right
// checksum appended first, so the fuzzer reaches past the checksum into the fields.
#include "FuzzSupport.h"

#include "persist/Replay.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

bool sameReplay(const vc::Replay& a, const vc::Replay& b) {
    if (a.version != b.version || a.build != b.build || a.name != b.name || a.score != b.score ||
        a.stage != b.stage || a.kills != b.kills || a.randomState != b.randomState ||
        a.engineClock != b.engineClock || a.frames.size() != b.frames.size())
        return false;
    for (std::size_t i = 0; i < a.frames.size(); ++i) {
        const vc::ReplayFrame& x = a.frames[i];
        const vc::ReplayFrame& y = b.frames[i];
        if (x.frameTime != y.frameTime || x.frameRate != y.frameRate || x.keys != y.keys) return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // An exact copy of the file, so a read past its end is caught.
    std::vector<std::uint8_t> file(data + 1, data + size);
    if (data[0] & 1) vc::sealReplay(file);

    vc::Replay replay;
    std::string reason;
    if (!vc::decodeReplay(file.data(), file.size(), replay, reason)) {
        VCFUZZ_CHECK(!reason.empty());
        return 0;
    }
    VCFUZZ_CHECK(reason.empty());
    VCFUZZ_CHECK(replay.frames.size() <= vc::maxReplayFrames);
    VCFUZZ_CHECK(replay.frames.size() <= 32 * file.size());
    VCFUZZ_CHECK(replay.name.size() <= vc::maxReplayTextLength && replay.build.size() <= vc::maxReplayTextLength);

    const std::vector<std::uint8_t> encoded = vc::encodeReplay(replay);
    vc::Replay again;
    VCFUZZ_CHECK(vc::decodeReplay(encoded.data(), encoded.size(), again, reason));
    VCFUZZ_CHECK(sameReplay(replay, again));
    VCFUZZ_CHECK(vc::encodeReplay(again) == encoded);
    return 0;
}
