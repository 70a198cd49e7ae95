#include "shell/SdlSoundEngine.h"

#include "stage/GameRules.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstring>

namespace vc {

namespace {

constexpr int outputRate = 44100;
constexpr int outputChannels = 2;
// About 23 ms at 44.1 kHz: short enough that an effect sounds with its frame.
constexpr int outputBufferFrames = 1024;

int mixerVolumeFrom(float volume) {
    return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

bool openAudio() {
    // SDL would otherwise take SIGINT and SIGTERM for a quit event that nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(outputRate, AUDIO_S16SYS, outputChannels, outputBufferFrames) == 0) return true;
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

} // namespace

const std::vector<std::string>& gameSoundFiles() {
    static const std::vector<std::string> files = {
        "resources/beep.wav",
        "resources/beep2.wav",
        "resources/shoot.wav",
        "resources/explo.wav",
        "resources/flare.wav",
        "resources/finish.mp3",
        menuTrackFile,
        stageTrackFile,
        bossTrackFile,
    };
    return files;
}

// A handle of one tracked play. It keeps its volume even when its channel has gone to a newer
// play; then only the stored value changes.
class SdlSoundEngine::TrackedSound : public Sound {
public:
    TrackedSound(SdlSoundEngine& owner, int channelIndex, bool isLoaded)
        : engine(owner), channel(channelIndex), loaded(isLoaded) {}

    float getVolume() const override { return loaded ? volume : 0.0f; }
    void setVolume(float value) override {
        if (!loaded) return;
        volume = std::clamp(value, 0.0f, 1.0f);
        if (ownsChannel()) Mix_Volume(channel, mixerVolumeFrom(volume));
    }
    void stop() override {
        if (!ownsChannel()) return;
        Mix_HaltChannel(channel);
        engine.channelOwner[channel] = nullptr;
    }

    bool ownsChannel() const { return loaded && channel >= 0 && engine.channelOwner[channel] == this; }
    int mixerChannel() const { return ownsChannel() ? channel : -1; }

private:
    SdlSoundEngine& engine;
    int channel;
    bool loaded;
    float volume = 1.0f;
};

SdlSoundEngine::SdlSoundEngine(const std::vector<std::string>& preloadFiles) {
    Mix_AllocateChannels(channelCount);
    Mix_ReserveChannels(trackedChannelCount);
    for (int channel = 0; channel < channelCount; ++channel) Mix_Volume(channel, MIX_MAX_VOLUME);
    clips.reserve(preloadFiles.size() + 8);
    for (const auto& file : preloadFiles) chunkFor(file.c_str());
    silent = std::make_unique<TrackedSound>(*this, -1, false);
}

SdlSoundEngine::~SdlSoundEngine() {
    Mix_HaltChannel(-1);
    for (auto& clip : clips)
        if (clip.chunk) Mix_FreeChunk(clip.chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlSoundEngine::chunkFor(const char* file) {
    for (const auto& clip : clips)
        if (clip.file == file) return clip.chunk;
    // A file outside the preload list is decoded on its first play and kept, loaded or not,
    // so it costs the disk once at most.
    clips.push_back({file, Mix_LoadWAV(file)});
    return clips.back().chunk;
}

int SdlSoundEngine::freeTrackedChannel() const {
    for (int channel = 0; channel < trackedChannelCount; ++channel)
        if (!Mix_Playing(channel)) return channel;
    return -1;
}

Sound* SdlSoundEngine::play2D(const char* file, bool looped, bool startPaused, bool track) {
    Mix_Chunk* chunk = file ? chunkFor(file) : nullptr;
    const int loops = looped ? -1 : 0;
    // Nothing can resume a sound, so one started paused would never be heard: it is not
    // started at all. (Pausing right after starting is also unreliable: SDL2_mixer takes a
    // pause made in the first millisecond of SDL's clock for no pause.)
    if (!track) {
        // With every effect channel busy the effect is dropped; it never waits.
        if (chunk && !startPaused) Mix_PlayChannel(-1, chunk, loops);
        return nullptr;
    }
    if (!chunk) return silent.get();

    const int channel = startPaused ? -1 : freeTrackedChannel();
    tracked.push_back(std::make_unique<TrackedSound>(*this, channel, true));
    TrackedSound* sound = tracked.back().get();
    if (channel >= 0) {
        channelOwner[channel] = sound;
        Mix_Volume(channel, MIX_MAX_VOLUME);
        Mix_PlayChannel(channel, chunk, loops);
    }
    return sound;
}

void SdlSoundEngine::stopAllSounds() {
    Mix_HaltChannel(-1);
    std::fill(std::begin(channelOwner), std::end(channelOwner), nullptr);
}

void SdlSoundEngine::setListenerPosition(const irr::core::vector3df& /*position*/,
                                         const irr::core::vector3df& /*lookDirection*/,
                                         const irr::core::vector3df& /*velocityPerSecond*/,
                                         const irr::core::vector3df& /*up*/) {
    // Every sound of the game is 2D: there is nothing to place.
}

bool SdlSoundEngine::isLoaded(const char* file) { return chunkFor(file) != nullptr; }

int SdlSoundEngine::playingChannels() const { return Mix_Playing(-1); }

bool SdlSoundEngine::isPlaying(const Sound* sound) const {
    const auto* handle = dynamic_cast<const TrackedSound*>(sound);
    const int channel = handle ? handle->mixerChannel() : -1;
    return channel >= 0 && Mix_Playing(channel) && !Mix_Paused(channel);
}

float SdlSoundEngine::mixerVolume(const Sound* sound) const {
    const auto* handle = dynamic_cast<const TrackedSound*>(sound);
    const int channel = handle ? handle->mixerChannel() : -1;
    if (channel < 0) return -1.0f;
    return static_cast<float>(Mix_Volume(channel, -1)) / MIX_MAX_VOLUME;
}

std::unique_ptr<SdlSoundEngine> createSdlSoundEngine(const std::vector<std::string>& preloadFiles) {
    if (!openAudio()) {
        // No usable device (a headless machine, a busy sound server): play into nothing
        // rather than refuse to start.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        if (!openAudio()) return nullptr;
    }
    return std::unique_ptr<SdlSoundEngine>(new SdlSoundEngine(preloadFiles));
}

} // namespace vc
