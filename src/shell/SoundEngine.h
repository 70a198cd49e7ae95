#pragma once
#include <irrlicht.h>

namespace vc {

// A playing tracked sound. Handles live as long as the engine that made them.
// A handle for a file that could not be loaded does nothing and reads volume 0.
class Sound {
public:
    virtual ~Sound() = default;
    virtual float getVolume() const = 0;
    virtual void setVolume(float volume) = 0;
    virtual void stop() = 0;
};

// The game's sound engine: 2D effects and looping music, nothing positional.
class SoundEngine {
public:
    virtual ~SoundEngine() = default;

    // Plays a file as a 2D sound. With track set it returns a handle (never null);
    // without it, nullptr and the sound plays to its end on its own.
    virtual Sound* play2D(const char* file, bool looped, bool startPaused, bool track) = 0;
    virtual void stopAllSounds() = 0;
    virtual void setListenerPosition(const irr::core::vector3df& position,
                                     const irr::core::vector3df& lookDirection,
                                     const irr::core::vector3df& velocityPerSecond,
                                     const irr::core::vector3df& up) = 0;
    // The player's volume levels (0 to 1) for the music and the effects. They scale what the
    // game sets on its handles, which read back unscaled.
    virtual void setVolumeLevels(float /*music*/, float /*effects*/) {}
};

// Helpers for handles the world may not hold yet (nullptr before a track was ever started).
inline float volumeOf(const Sound* sound) { return sound ? sound->getVolume() : 0.0f; }
inline void setVolumeOf(Sound* sound, float volume) {
    if (sound) sound->setVolume(volume);
}
inline void stopSound(Sound* sound) {
    if (sound) sound->stop();
}

} // namespace vc
