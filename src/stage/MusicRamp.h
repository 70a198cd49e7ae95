#pragma once
// Music tracks never jump: they are raised to full volume and lowered to silence in small steps,
// one per frame, scaled by the frame time.
#include "shell/SoundEngine.h"

#include <cstdint>

namespace vc {

// Volume change per millisecond of a track giving way to another (0.6 in 1.92 s).
constexpr double musicFadeStep = 0.0003125;
// The volume a track is raised to.
constexpr double musicVolume = 0.6;

// Raises by one step, to musicVolume at the most, while the track is still below `below`.
inline void raiseTrack(Sound* track, std::int32_t frameTime, double below = musicVolume) {
    const double volume = volumeOf(track);
    if (volume >= below) return;
    const double raised = volume + frameTime * musicFadeStep;
    setVolumeOf(track, static_cast<float>(raised < musicVolume ? raised : musicVolume));
}

// Lowers by the given rate per millisecond, not below 0; returns the new volume.
inline double lowerTrack(Sound* track, std::int32_t frameTime, double ratePerMs = musicFadeStep) {
    const double lowered = volumeOf(track) - frameTime * ratePerMs;
    const float volume = lowered > 0 ? static_cast<float>(lowered) : 0.0f;
    setVolumeOf(track, volume);
    return volume;
}

} // namespace vc
