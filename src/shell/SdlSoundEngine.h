#pragma once
#include "shell/SoundEngine.h"

#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace vc {

// Every effect and music file the game plays; decoded once when the engine is made so that no
// play ever waits for the disk or a decoder.
const std::vector<std::string>& gameSoundFiles();

class SdlSoundEngine;

// Opens the audio output (falling back to SDL's silent "dummy" driver where the machine has
// no audio device) and makes the engine with the files preloaded. Null when no engine can be made.
std::unique_ptr<SdlSoundEngine> createSdlSoundEngine(const std::vector<std::string>& preloadFiles = gameSoundFiles());

// The game's sound engine on SDL2_mixer. Every file is decoded whole into memory (music too),
// so a play starts at once and several tracks can sound together, each at its own volume.
class SdlSoundEngine : public SoundEngine {
public:
    // Mixing channels in all; the first few are kept for tracked plays so that a burst of
    // effects can never take the music's place.
    static constexpr int channelCount = 32;
    static constexpr int trackedChannelCount = 6;

    // Closes the audio output that createSdlSoundEngine opened. One engine at a time: the mixer
    // is a single device.
    ~SdlSoundEngine() override;
    SdlSoundEngine(const SdlSoundEngine&) = delete;
    SdlSoundEngine& operator=(const SdlSoundEngine&) = delete;

    Sound* play2D(const char* file, bool looped, bool startPaused, bool track) override;
    void stopAllSounds() override;
    void setListenerPosition(const irr::core::vector3df& position, const irr::core::vector3df& lookDirection,
                             const irr::core::vector3df& velocityPerSecond,
                             const irr::core::vector3df& up) override;

    // For checks: whether a file decoded, how many channels sound now, and what a handle is doing.
    bool isLoaded(const char* file);
    int playingChannels() const;
    bool isPlaying(const Sound* sound) const;
    // The volume the mixer applies to the handle's channel (0..1), or -1 when it holds none.
    float mixerVolume(const Sound* sound) const;

private:
    friend std::unique_ptr<SdlSoundEngine> createSdlSoundEngine(const std::vector<std::string>& preloadFiles);
    explicit SdlSoundEngine(const std::vector<std::string>& preloadFiles);

    class TrackedSound;
    struct Clip {
        std::string file;
        Mix_Chunk* chunk; // null when the file could not be loaded
    };

    Mix_Chunk* chunkFor(const char* file);
    int freeTrackedChannel() const;

    std::vector<Clip> clips;
    std::vector<std::unique_ptr<TrackedSound>> tracked;
    // The handle that owns each tracked channel, so an old handle cannot touch a newer sound.
    TrackedSound* channelOwner[trackedChannelCount] = {};
    std::unique_ptr<TrackedSound> silent; // what a tracked play of an unloadable file returns
};

} // namespace vc
