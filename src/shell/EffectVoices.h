#pragma once
// How many of the mixer's channels one effect may hold at once. A hit's flare in heavy fire would
// otherwise sound a dozen times over itself: no louder to the ear, but enough to overload the mix.
struct Mix_Chunk;

namespace vc {

constexpr int voicesPerEffect = 4;

// Whether the effect may start once more now: fewer than voicesPerEffect channels are playing it.
bool effectVoiceFree(const Mix_Chunk* chunk, int channelCount);

} // namespace vc
