#pragma once
// The limiter on the game's mix. SDL2_mixer adds its channels and the music into 16 bits and cuts
// off whatever goes beyond; in heavy fire a dozen effects over the boss music went well beyond,
// and the output clipped. So every source is mixed at half its volume (the mix bus has 6 dB of
// headroom) and the limiter, on the finished mix, gives that gain back: at full where the mix is
// quiet enough, so the music and a lone effect are as loud as they were, and just as much less
// as keeps each peak under the ceiling, easing back to full over a fraction of a second.
#include <cstdint>

namespace vc {

// The volume a source is mixed at on the bus, for the volume it should be heard at (0..128).
int busVolume(float volume);
// The other way: the volume heard for a bus volume.
float heardVolume(int busVolume);

// Puts the limiter on the open mixer's output (16-bit stereo); it stays until the audio is closed.
void installMixLimiter();

// Samples (each channel counted) that reached the bus's own limit before the limiter saw them:
// those were cut by the mixer, and no limiter can mend them. For checks.
std::uint64_t busSaturatedSamples();

} // namespace vc
