#pragma once
#include "shell/SoundEngine.h"

namespace vc {

// Plays nothing and keeps nothing: one handle serves every tracked sound, so a long replay does
// not grow. For replays played headless, and windows without an audio device.
class SilentSoundEngine : public SoundEngine {
public:
    class SilentSound : public Sound {
    public:
        float getVolume() const override { return volume; }
        void setVolume(float v) override { volume = v; }
        void stop() override {}
        float volume = 0;
    };

    Sound* play2D(const char*, bool, bool, bool track) override { return track ? &handle : nullptr; }
    void stopAllSounds() override {}
    void setListenerPosition(const irr::core::vector3df&, const irr::core::vector3df&, const irr::core::vector3df&,
                             const irr::core::vector3df&) override {}

private:
    SilentSound handle;
};

} // namespace vc
