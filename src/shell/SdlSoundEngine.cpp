#include "shell/SdlSoundEngine.h"

#include "shell/EffectVoices.h"
#include "shell/MixLimiter.h"
#include "shell/QuietAudioLibraries.h"
#include "shell/SdlLibrary.h"
#include "shell/SoundEffects.h"
#include "shell/ThreadPriority.h"
#include "stage/GameRules.h"

#include <algorithm>
#include <utility>

namespace vc {

namespace {

// Only ever called once createSdlSoundEngine has found the library.
const SdlLibrary& sdl() { return *sdlLibrary(); }

constexpr int outputRate = 44100;
constexpr int outputChannels = 2;
// About 23 ms at 44.1 kHz: short enough that an effect sounds with its frame.
constexpr int outputBufferFrames = 1024;

int mixerVolumeFrom(float volume) {
    return busVolume(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME);
}

template <typename EffectList>
EffectList decodeEffects(const std::vector<std::string>& files) {
    EffectList decoded;
    for (const auto& file : files)
        if (Mix_Chunk* chunk = sdl().Mix_LoadWAV(file.c_str())) decoded.push_back({file, chunk});
    return decoded;
}

bool openAudio() {
    // SDL would otherwise take SIGINT and SIGTERM for a quit event that nobody reads.
    sdl().SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    silenceAudioLibraryMessages();
    if (sdl().SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    sdl().Mix_Init(MIX_INIT_MP3);
    if (sdl().Mix_OpenAudio(outputRate, AUDIO_S16SYS, outputChannels, outputBufferFrames) == 0) {
        installMixLimiter();
        return true;
    }
    sdl().Mix_Quit();
    sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

} // namespace

const std::vector<std::string>& gameEffectFiles() {
    static const std::vector<std::string> files = {
        chooseBeepFile, stepBeepFile, shotSoundFile, blastSoundFile, flareSoundFile, finishSoundFile,
    };
    return files;
}

const std::vector<std::string>& gameTrackFiles() {
    static const std::vector<std::string> files = {menuTrackFile, stageTrackFile, bossTrackFile};
    return files;
}

// A handle of one tracked play. It keeps its volume even when a newer track has taken the music
// slot; then only the stored value changes.
class SdlSoundEngine::TrackedSound : public Sound {
public:
    TrackedSound(SdlSoundEngine& owner, bool isLoaded) : engine(owner), loaded(isLoaded) {}

    float getVolume() const override { return loaded ? volume : 0.0f; }
    void setVolume(float value) override {
        if (!loaded) return;
        volume = std::clamp(value, 0.0f, 1.0f);
        if (ownsMusic()) applyVolume();
    }
    void stop() override {
        if (!ownsMusic()) return;
        sdl().Mix_HaltMusic();
        engine.musicOwner = nullptr;
    }

    bool ownsMusic() const { return loaded && engine.musicOwner == this; }
    void applyVolume() const { sdl().Mix_VolumeMusic(mixerVolumeFrom(volume * engine.musicLevel)); }

private:
    SdlSoundEngine& engine;
    bool loaded;
    float volume = 1.0f;
};

SdlSoundEngine::SdlSoundEngine() {
    sdl().Mix_AllocateChannels(channelCount);
    applyEffectsLevel();
    silent = std::make_unique<TrackedSound>(*this, false);
    // Mix_LoadWAV only reads the opened output's format, so it may run beside the mixer. The
    // effects are first wanted at the menu's first key, seconds away: they decode at the lowest
    // priority, in time the first frames leave over.
    decoding = std::async(std::launch::async, [] {
        lowerThisThread(idleNiceness);
        return decodeEffects<std::vector<Effect>>(gameEffectFiles());
    });
}

SdlSoundEngine::~SdlSoundEngine() {
    takeDecodedEffects();
    sdl().Mix_HaltChannel(-1);
    sdl().Mix_HaltMusic();
    for (auto& effect : effects)
        if (effect.chunk) sdl().Mix_FreeChunk(effect.chunk);
    for (auto& track : tracks)
        if (track.music) sdl().Mix_FreeMusic(track.music);
    sdl().Mix_CloseAudio();
    sdl().Mix_Quit();
    sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Waits for the start-up decoding if it is still going, which it rarely is by the first play.
// Only the files that decoded are taken: one that failed is tried again when it is played.
void SdlSoundEngine::takeDecodedEffects() {
    if (!decoding.valid()) return;
    for (auto& effect : decoding.get()) effects.push_back(std::move(effect));
}

// Both lookups remember a file that failed too, so a missing file costs the disk once at most.
Mix_Chunk* SdlSoundEngine::effectFor(const char* file) {
    takeDecodedEffects();
    for (const auto& effect : effects)
        if (effect.file == file) return effect.chunk;
    effects.push_back({file, sdl().Mix_LoadWAV(file)});
    return effects.back().chunk;
}

// An opened track is kept for the next time it is asked for: opening an MP3 reads and parses its
// first frames, which a track swap in the middle of play need not repeat.
Mix_Music* SdlSoundEngine::trackFor(const char* file) {
    for (const auto& track : tracks)
        if (track.file == file) return track.music;
    tracks.push_back({file, sdl().Mix_LoadMUS(file)});
    return tracks.back().music;
}

// Every effect channel plays at the effects' level.
void SdlSoundEngine::applyEffectsLevel() const {
    for (int channel = 0; channel < channelCount; ++channel) sdl().Mix_Volume(channel, mixerVolumeFrom(effectsLevel));
}

Sound* SdlSoundEngine::play2D(const char* file, bool looped, bool startPaused, bool track) {
    const int loops = looped ? -1 : 0;
    // Nothing can resume a sound, so one started paused would never be heard: it is not
    // started at all, and an effect is then not even decoded.
    if (!track) {
        if (!file || startPaused) return nullptr;
        // With every effect channel busy the effect is dropped; it never waits.
        Mix_Chunk* chunk = effectFor(file);
        if (chunk && effectVoiceFree(chunk, channelCount)) sdl().Mix_PlayChannel(-1, chunk, loops);
        return nullptr;
    }
    Mix_Music* music = file ? trackFor(file) : nullptr;
    if (!music) return silent.get();

    handles.push_back(std::make_unique<TrackedSound>(*this, true));
    TrackedSound* sound = handles.back().get();
    if (!startPaused) {
        // The mixer takes its music volume at the start of a play; a new handle starts at full.
        sdl().Mix_VolumeMusic(mixerVolumeFrom(musicLevel));
        // A loop count of -1 makes the decoder seek back to the start inside the same mix, so
        // the seam has no gap. A failed start leaves the handle without the slot.
        musicOwner = sdl().Mix_PlayMusic(music, loops) == 0 ? sound : nullptr;
    }
    return sound;
}

void SdlSoundEngine::setVolumeLevels(float music, float effectLevel) {
    musicLevel = std::clamp(music, 0.0f, 1.0f);
    effectsLevel = std::clamp(effectLevel, 0.0f, 1.0f);
    applyEffectsLevel();
    if (musicOwner) musicOwner->applyVolume();
}

void SdlSoundEngine::stopAllSounds() {
    sdl().Mix_HaltChannel(-1);
    sdl().Mix_HaltMusic();
    musicOwner = nullptr;
}

void SdlSoundEngine::setListenerPosition(const irr::core::vector3df& /*position*/,
                                         const irr::core::vector3df& /*lookDirection*/,
                                         const irr::core::vector3df& /*velocityPerSecond*/,
                                         const irr::core::vector3df& /*up*/) {
    // Every sound of the game is 2D: there is nothing to place.
}

bool SdlSoundEngine::canPlayEffect(const char* file) { return effectFor(file) != nullptr; }

bool SdlSoundEngine::canStreamTrack(const char* file) { return trackFor(file) != nullptr; }

bool SdlSoundEngine::isDecoded(const char* file) {
    takeDecodedEffects();
    return std::any_of(effects.begin(), effects.end(),
                       [&](const Effect& effect) { return effect.chunk && effect.file == file; });
}

int SdlSoundEngine::playingEffects() const { return sdl().Mix_Playing(-1); }

bool SdlSoundEngine::isPlaying(const Sound* sound) const {
    const auto* handle = dynamic_cast<const TrackedSound*>(sound);
    return handle && handle->ownsMusic() && sdl().Mix_PlayingMusic() && !sdl().Mix_PausedMusic();
}

float SdlSoundEngine::mixerVolume(const Sound* sound) const {
    const auto* handle = dynamic_cast<const TrackedSound*>(sound);
    if (!handle || !handle->ownsMusic()) return -1.0f;
    return heardVolume(sdl().Mix_VolumeMusic(-1)) / MIX_MAX_VOLUME;
}

std::future<void> openSdlInBackground() {
    return std::async(std::launch::async, [] {
        lowerThisThread(startupHelperNiceness);
        sdlLibrary();
    });
}

std::unique_ptr<SdlSoundEngine> createSdlSoundEngine() {
    if (!sdlLibrary()) return nullptr;
    if (!openAudio()) {
        // No usable device (a headless machine, a busy sound server): play into nothing
        // rather than refuse to start.
        sdl().SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        if (!openAudio()) return nullptr;
    }
    return std::unique_ptr<SdlSoundEngine>(new SdlSoundEngine());
}

} // namespace vc
