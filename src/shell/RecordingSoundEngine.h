#pragma once
#include "shell/SoundEngine.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vc {

// A sound engine that plays nothing and remembers every call, for tests.
class RecordingSoundEngine : public SoundEngine {
public:
    struct Play {
        std::string file;
        bool looped;
        bool tracked;
    };

    class RecordedSound : public Sound {
    public:
        RecordedSound(std::string fileName, bool loadable) : file(std::move(fileName)), loaded(loadable) {}
        float getVolume() const override { return loaded ? volume : 0.0f; }
        void setVolume(float v) override {
            if (!loaded) return;
            volume = v;
            volumeHistory.push_back(v);
        }
        void stop() override {
            if (loaded) stopped = true;
        }

        std::string file;
        bool loaded;
        float volume = 1.0f;
        bool stopped = false;
        std::vector<float> volumeHistory;
    };

    Sound* play2D(const char* file, bool looped, bool startPaused, bool track) override;
    void stopAllSounds() override;
    void setListenerPosition(const irr::core::vector3df& position, const irr::core::vector3df& lookDirection,
                             const irr::core::vector3df& velocityPerSecond,
                             const irr::core::vector3df& up) override;
    void setVolumeLevels(float music, float effects) override {
        musicLevel = music;
        effectsLevel = effects;
    }
    float musicLevel = 1.0f;
    float effectsLevel = 1.0f;

    // Files named here behave as if they could not be loaded.
    std::set<std::string> missingFiles;

    std::vector<Play> plays;
    std::vector<std::unique_ptr<RecordedSound>> sounds;
    int stopAllCount = 0;
    int listenerUpdates = 0;
    irr::core::vector3df listenerPosition;

    // Files of the untracked plays, in order; the usual thing a test asserts.
    std::vector<std::string> effects() const;
    void forget() {
        plays.clear();
        stopAllCount = 0;
    }
};

} // namespace vc
