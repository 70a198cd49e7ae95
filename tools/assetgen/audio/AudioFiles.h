#pragma once
// Turning rendered float audio into the game's files.
#include "Dsp.h"

#include <cstdint>
#include <vector>

namespace audiogen {

// 16-bit PCM RIFF WAVE at 44.1 kHz, mono (left only) or stereo.
std::vector<std::uint8_t> encodeWav(const Stereo& audio, bool stereo);

// 44.1 kHz joint-stereo MP3 with a LAME info frame, so decoders that honour it (SDL2_mixer's
// does) give back exactly the frames that went in: no encoder delay, no padding. A loop made
// with loopContext set is encoded with the end of the loop before it and the start after it,
// and the info frame trims that context off again, so the encoder never sees the hard edge of
// the file and the decoded end meets the decoded start without a step.
std::vector<std::uint8_t> encodeMp3(const Stereo& audio, int kilobitsPerSecond, bool loopContext);

} // namespace audiogen
