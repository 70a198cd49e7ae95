#pragma once
#include "shell/SoundEngine.h"

#include <future>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace vc {

// The files the game plays untracked (its effects) and tracked (its music).
const std::vector<std::string>& gameEffectFiles();
const std::vector<std::string>& gameTrackFiles();

class SdlSoundEngine;

// Opens the audio output (falling back to SDL's silent "dummy" driver where the machine has
// no audio device) and makes the engine. Nothing is read from disk yet. Null when no engine can
// be made.
std::unique_ptr<SdlSoundEngine> createSdlSoundEngine();
// Opens SDL's libraries on a thread of its own and makes no engine: createSdlSoundEngine, later,
// finds them open or waits for them. Loading them takes some 10 ms the window's opening can hide.
std::future<void> openSdlInBackground();

// The game's sound engine on SDL2_mixer.
//
// Tracked plays are the game's music: a tracked play streams its file from disk through the
// mixer's one music slot, so a 70-second track costs an open file, not 12 MB of samples, and
// nothing is decoded before the first picture. A newer tracked play takes the slot from the one
// before; the game never needs two at once, since a track giving way is lowered to silence and
// stopped before the next one starts.
//
// Untracked plays are the short effects, decoded whole into memory and kept, so plays start at
// once and many can overlap. The game's own effects are decoded on a thread of their own while
// start-up goes on (the MP3 one takes some 10 ms, too long for a frame); any other file is
// decoded on its first play.
class SdlSoundEngine : public SoundEngine {
public:
    // Mixing channels for effects; the music has its own slot beside them.
    static constexpr int channelCount = 32;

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
    void setVolumeLevels(float music, float effectLevel) override;

    // For checks. Whether a file can be played: an effect decodes (and is kept), a track opens
    // for streaming.
    bool canPlayEffect(const char* file);
    bool canStreamTrack(const char* file);
    // Whether the file's samples are held in memory (only effects ever are).
    bool isDecoded(const char* file);
    // Effects sounding now, and whether a handle's track is the one streaming.
    int playingEffects() const;
    bool isPlaying(const Sound* sound) const;
    // The volume the mixer applies to the handle's track (0..1), or -1 when it has no slot.
    float mixerVolume(const Sound* sound) const;

private:
    friend std::unique_ptr<SdlSoundEngine> createSdlSoundEngine();
    SdlSoundEngine();

    class TrackedSound;
    struct Effect {
        std::string file;
        Mix_Chunk* chunk; // null when the file could not be loaded
    };
    struct Track {
        std::string file;
        Mix_Music* music; // null when the file could not be opened
    };

    void takeDecodedEffects();
    Mix_Chunk* effectFor(const char* file);
    Mix_Music* trackFor(const char* file);
    void applyEffectsLevel() const;

    std::future<std::vector<Effect>> decoding; // the game's effects, until first asked for
    std::vector<Effect> effects;
    std::vector<Track> tracks;
    std::vector<std::unique_ptr<TrackedSound>> handles;
    // The handle whose track holds the music slot, so an old handle cannot touch a newer track.
    TrackedSound* musicOwner = nullptr;
    float musicLevel = 1.0f;
    float effectsLevel = 1.0f;
    std::unique_ptr<TrackedSound> silent; // what a tracked play of an unloadable file returns
};

} // namespace vc
