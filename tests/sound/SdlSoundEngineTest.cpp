#include "shell/EffectVoices.h"
#include "shell/SdlSoundEngine.h"

#include "stage/GameRules.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int rate = 44100;

// A 16-bit stereo 441 Hz sine of the given number of frames and amplitude, as a RIFF WAVE file.
// Whole cycles (100 frames each) make a looped play of it one continuous sine.
void writeSineWav(const fs::path& path, std::uint32_t frames, int amplitude) {
    std::vector<std::int16_t> samples;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const auto value = static_cast<std::int16_t>(amplitude * std::sin(2 * M_PI * 441.0 * i / rate));
        samples.push_back(value);
        samples.push_back(value);
    }
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(2);
    u32(rate);
    u32(rate * 4);
    u16(4);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
}

// What the mixer has put out since the last reset, read from its post-mix hook: the loudest
// sample, the frames mixed, and the longest run of near-silent samples once sound had begun
// (a gap at a loop's seam shows there; a sine's zero crossings last a sample or two).
std::atomic<int> mixedPeak{0};
std::atomic<long> mixedFrames{0};
std::atomic<int> longestQuietRun{0};
int quietRun = 0;
bool soundBegun = false;
void measureMix(void*, Uint8* stream, int length) {
    const auto* samples = reinterpret_cast<const std::int16_t*>(stream);
    int peak = mixedPeak.load();
    int longest = longestQuietRun.load();
    for (int i = 0; i < length / 2; i += 2) {
        const int level = std::abs(static_cast<int>(samples[i]));
        peak = std::max(peak, level);
        if (level > 300) {
            soundBegun = true;
            quietRun = 0;
        } else if (soundBegun) {
            longest = std::max(longest, ++quietRun);
        }
    }
    mixedPeak.store(peak);
    longestQuietRun.store(longest);
    mixedFrames += length / 4;
}

void waitMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Waits (up to several seconds, for a loaded machine) until the condition holds.
template <typename Condition>
bool eventually(Condition condition) {
    for (int i = 0; i < 1000 && !condition(); ++i) waitMs(10);
    return condition();
}

// Waits until the mixer has put out this many more frames.
bool mixFrames(long frames) {
    const long until = mixedFrames.load() + frames;
    return eventually([&] { return mixedFrames.load() >= until; });
}

// The peak of what the mixer puts out over the next few buffers, once the buffers mixed
// before the last change have gone.
int peakOfNextBuffers() {
    mixFrames(3 * 1024);
    mixedPeak = 0;
    mixFrames(6 * 1024);
    return mixedPeak.load();
}

class SdlSoundEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        char pattern[] = "/tmp/velmor-sound-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        shortClip = (dir / "short.wav").string();
        loudTrack = (dir / "loud.wav").string();
        softTrack = (dir / "soft.wav").string();
        brokenClip = (dir / "broken.wav").string();
        missingClip = (dir / "missing.wav").string();
        writeSineWav(shortClip, rate / 10, 12000);
        writeSineWav(loudTrack, loopFrames, 12000);
        writeSineWav(softTrack, loopFrames, 4000);
        std::ofstream(brokenClip) << "RIFF this is not a wave file";
        engine = vc::createSdlSoundEngine();
        ASSERT_NE(engine, nullptr);
        mixedPeak = 0;
        mixedFrames = 0;
        longestQuietRun = 0;
        quietRun = 0;
        soundBegun = false;
        Mix_SetPostMix(measureMix, nullptr);
    }
    void TearDown() override {
        Mix_SetPostMix(nullptr, nullptr);
        engine.reset();
        fs::remove_all(dir);
    }

    // A fifth of a second: a looped track passes its seam many times in a short test.
    static constexpr std::uint32_t loopFrames = 8800;
    fs::path dir;
    std::string shortClip, loudTrack, softTrack, brokenClip, missingClip;
    std::unique_ptr<vc::SdlSoundEngine> engine;
};

TEST_F(SdlSoundEngineTest, AnyOtherEffectIsDecodedByItsFirstPlay) {
    EXPECT_FALSE(engine->isDecoded(shortClip.c_str()));
    EXPECT_EQ(engine->play2D(shortClip.c_str(), false, false, false), nullptr);
    EXPECT_TRUE(engine->isDecoded(shortClip.c_str()));
    EXPECT_EQ(engine->playingEffects(), 1) << "the first play sounds at once";

    // A track streams: its samples are never held.
    vc::Sound* music = engine->play2D(loudTrack.c_str(), true, false, true);
    EXPECT_TRUE(engine->isPlaying(music));
    EXPECT_FALSE(engine->isDecoded(loudTrack.c_str()));
}

TEST_F(SdlSoundEngineTest, TheGamesEffectsAreReadyBeforeTheirFirstPlay) {
    const fs::path previous = fs::current_path();
    fs::current_path(VELMOR_GAME_DIR);
    engine.reset();
    engine = vc::createSdlSoundEngine();
    ASSERT_NE(engine, nullptr);
    for (const auto& file : vc::gameEffectFiles()) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(engine->isDecoded(file.c_str()));
        engine->stopAllSounds();
        engine->play2D(file.c_str(), false, false, false);
        EXPECT_EQ(engine->playingEffects(), 1);
    }
    fs::current_path(previous);
}

TEST_F(SdlSoundEngineTest, AGameEffectMissingAtStartIsTriedAgainWhenPlayed) {
    // The fixture's engine started in a folder without the game's files; asking it anything
    // waits for its start-up decoding to end before the folder changes.
    const char* effect = vc::gameEffectFiles().front().c_str();
    EXPECT_FALSE(engine->isDecoded(effect));
    const fs::path previous = fs::current_path();
    fs::current_path(VELMOR_GAME_DIR);
    engine->play2D(effect, false, false, false);
    EXPECT_TRUE(engine->isDecoded(effect));
    EXPECT_EQ(engine->playingEffects(), 1);
    fs::current_path(previous);
}

TEST_F(SdlSoundEngineTest, OneShotEndsAndLoopedEffectKeepsGoingUntilStopAll) {
    engine->play2D(shortClip.c_str(), false, false, false);
    engine->play2D(shortClip.c_str(), true, false, false);
    EXPECT_EQ(engine->playingEffects(), 2);
    EXPECT_TRUE(eventually([&] { return engine->playingEffects() == 1; })) << "the one-shot ends";
    ASSERT_TRUE(mixFrames(rate / 2));
    EXPECT_EQ(engine->playingEffects(), 1) << "the loop goes on";
    engine->stopAllSounds();
    EXPECT_EQ(engine->playingEffects(), 0);
}

TEST_F(SdlSoundEngineTest, StreamedTrackSetsReadsAndStops) {
    vc::Sound* music = engine->play2D(loudTrack.c_str(), true, false, true);
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(engine->isPlaying(music));
    EXPECT_FLOAT_EQ(music->getVolume(), 1.0f);

    const struct {
        float set, expected;
    } cases[] = {{0.0f, 0.0f}, {0.3f, 0.3f}, {0.6f, 0.6f}, {1.5f, 1.0f}, {-0.2f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        music->setVolume(c.set);
        EXPECT_FLOAT_EQ(music->getVolume(), c.expected);
        EXPECT_NEAR(engine->mixerVolume(music), c.expected, 1.0 / MIX_MAX_VOLUME);
    }

    music->setVolume(0.4f);
    music->stop();
    EXPECT_FALSE(engine->isPlaying(music));
    EXPECT_FLOAT_EQ(music->getVolume(), 0.4f) << "a stopped handle still reads its volume";
    music->stop(); // a second stop is harmless
    EXPECT_EQ(peakOfNextBuffers(), 0);
}

TEST_F(SdlSoundEngineTest, RampedVolumeReachesTheMixedOutput) {
    vc::Sound* music = engine->play2D(loudTrack.c_str(), true, false, true);
    music->setVolume(0.0f);
    EXPECT_EQ(peakOfNextBuffers(), 0) << "volume 0 is silence";
    int previous = 0;
    for (float volume : {0.15f, 0.3f, 0.45f, 0.6f}) {
        SCOPED_TRACE(volume);
        music->setVolume(volume);
        const int peak = peakOfNextBuffers();
        EXPECT_NEAR(peak, 12000 * volume, 400);
        EXPECT_GT(peak, previous);
        previous = peak;
    }
}

TEST_F(SdlSoundEngineTest, ThePlayersVolumeLevelsScaleTheMixWhileHandlesReadUnscaled) {
    vc::Sound* music = engine->play2D(loudTrack.c_str(), true, false, true);
    music->setVolume(0.6f);
    engine->setVolumeLevels(0.25f, 1.0f);
    EXPECT_FLOAT_EQ(music->getVolume(), 0.6f);
    EXPECT_NEAR(engine->mixerVolume(music), 0.15f, 1.0 / MIX_MAX_VOLUME);
    EXPECT_NEAR(peakOfNextBuffers(), 12000 * 0.15, 300);
    music->setVolume(0.4f); // the fades step the handle; the level stays applied
    EXPECT_NEAR(engine->mixerVolume(music), 0.1f, 1.0 / MIX_MAX_VOLUME);

    // A new track starts at the level, not at full.
    vc::Sound* next = engine->play2D(softTrack.c_str(), true, false, true);
    EXPECT_NEAR(engine->mixerVolume(next), 0.25f, 1.0 / MIX_MAX_VOLUME);
    next->stop();

    // The effects' level: a looped effect alone at half.
    engine->setVolumeLevels(1.0f, 0.5f);
    engine->play2D(loudTrack.c_str(), true, false, false);
    EXPECT_NEAR(peakOfNextBuffers(), 12000 * 0.5, 300);
    engine->setVolumeLevels(1.0f, 1.0f);
    EXPECT_NEAR(peakOfNextBuffers(), 12000, 300);
}

TEST_F(SdlSoundEngineTest, LoopedTrackPlaysOnPastItsLengthWithoutAGap) {
    vc::Sound* music = engine->play2D(loudTrack.c_str(), true, false, true);
    ASSERT_TRUE(mixFrames(6 * loopFrames)) << "the mixer runs";
    EXPECT_TRUE(engine->isPlaying(music));
    EXPECT_GT(peakOfNextBuffers(), 10000);
    EXPECT_LT(longestQuietRun.load(), 8) << "no silence at the seams";

    // Unlooped, the same track ends on its own.
    engine->play2D(loudTrack.c_str(), false, false, true);
    EXPECT_TRUE(eventually([] { return !Mix_PlayingMusic(); }));
}

TEST_F(SdlSoundEngineTest, TrackGivingWayToAnotherLeavesTheNewOneAlone) {
    // As the game swaps tracks: the old one is lowered to silence and stopped, then the next
    // starts at 0 and is raised.
    vc::Sound* leaving = engine->play2D(loudTrack.c_str(), true, false, true);
    leaving->setVolume(0.6f);
    EXPECT_NEAR(peakOfNextBuffers(), 7200, 400);
    while (leaving->getVolume() > 0) leaving->setVolume(leaving->getVolume() - 0.1f);
    leaving->stop();
    vc::Sound* arriving = engine->play2D(softTrack.c_str(), true, false, true);
    arriving->setVolume(0.0f);
    for (int frame = 1; frame <= 6; ++frame) {
        arriving->setVolume(arriving->getVolume() + 0.1f);
        EXPECT_NEAR(engine->mixerVolume(arriving), 0.1f * frame, 1.0 / MIX_MAX_VOLUME);
    }
    EXPECT_NEAR(peakOfNextBuffers(), 2400, 300) << "the new track's file is what sounds";

    // The old handle keeps its own value and cannot reach the new track.
    leaving->setVolume(1.0f);
    leaving->stop();
    EXPECT_FLOAT_EQ(leaving->getVolume(), 1.0f);
    EXPECT_FALSE(engine->isPlaying(leaving));
    EXPECT_TRUE(engine->isPlaying(arriving));
    EXPECT_NEAR(engine->mixerVolume(arriving), 0.6f, 1.0 / MIX_MAX_VOLUME);

    // Started without stopping the old one first, a track takes the slot all the same.
    vc::Sound* again = engine->play2D(loudTrack.c_str(), true, false, true);
    EXPECT_FALSE(engine->isPlaying(arriving));
    EXPECT_TRUE(engine->isPlaying(again));
    arriving->stop();
    EXPECT_TRUE(engine->isPlaying(again));
}

TEST_F(SdlSoundEngineTest, UnloadableFilesPlayNothingAndTheirHandlesAreSilent) {
    for (const std::string* file : {&brokenClip, &missingClip}) {
        SCOPED_TRACE(*file);
        EXPECT_EQ(engine->play2D(file->c_str(), false, false, false), nullptr);
        EXPECT_EQ(engine->playingEffects(), 0);
        vc::Sound* track = engine->play2D(file->c_str(), true, false, true);
        ASSERT_NE(track, nullptr);
        track->setVolume(0.5f);
        EXPECT_FLOAT_EQ(track->getVolume(), 0.0f);
        track->stop();
        EXPECT_FALSE(engine->isPlaying(track));
        EXPECT_FALSE(Mix_PlayingMusic());
    }
    EXPECT_EQ(engine->play2D(nullptr, false, false, true)->getVolume(), 0.0f);
    EXPECT_EQ(engine->play2D(nullptr, false, false, false), nullptr);

    // A silent handle leaves a playing track alone.
    vc::Sound* music = engine->play2D(loudTrack.c_str(), true, false, true);
    vc::Sound* missing = engine->play2D(missingClip.c_str(), true, false, true);
    missing->stop();
    EXPECT_TRUE(engine->isPlaying(music));
}

TEST_F(SdlSoundEngineTest, StopAllSilencesEverythingAndOldHandlesLeaveNewTracksAlone) {
    vc::Sound* menu = engine->play2D(loudTrack.c_str(), true, false, true);
    engine->play2D(shortClip.c_str(), true, false, false);
    engine->stopAllSounds();
    EXPECT_EQ(engine->playingEffects(), 0);
    EXPECT_FALSE(engine->isPlaying(menu));
    EXPECT_EQ(peakOfNextBuffers(), 0);

    // The same file again, as when music is switched back on: the old handle must not reach it.
    vc::Sound* again = engine->play2D(loudTrack.c_str(), true, false, true);
    again->setVolume(0.5f);
    menu->setVolume(0.0f);
    menu->stop();
    EXPECT_TRUE(engine->isPlaying(again));
    EXPECT_NEAR(engine->mixerVolume(again), 0.5f, 1.0 / MIX_MAX_VOLUME);
    EXPECT_NEAR(peakOfNextBuffers(), 6000, 400);
}

TEST_F(SdlSoundEngineTest, BurstOfEffectsDropsTheExcessAndLeavesTheMusicPlaying) {
    vc::Sound* music = engine->play2D(loudTrack.c_str(), true, false, true);
    for (int i = 0; i < 200; ++i) engine->play2D(shortClip.c_str(), true, false, false);
    EXPECT_EQ(engine->playingEffects(), vc::voicesPerEffect) << "one effect holds only its own few channels";
    // Many effects at once fill every channel, and the rest is dropped.
    for (int clip = 0; clip * vc::voicesPerEffect < 2 * vc::SdlSoundEngine::channelCount; ++clip) {
        const std::string file = (dir / ("clip" + std::to_string(clip) + ".wav")).string();
        writeSineWav(file, rate / 10, 3000);
        for (int i = 0; i < 10; ++i) engine->play2D(file.c_str(), true, false, false);
    }
    EXPECT_EQ(engine->playingEffects(), vc::SdlSoundEngine::channelCount);
    EXPECT_TRUE(engine->isPlaying(music));
}

TEST_F(SdlSoundEngineTest, StartPausedStaysSilentButKeepsItsHandle) {
    vc::Sound* track = engine->play2D(loudTrack.c_str(), true, true, true);
    engine->play2D(shortClip.c_str(), true, true, false);
    EXPECT_FALSE(engine->isPlaying(track));
    EXPECT_FALSE(Mix_PlayingMusic());
    EXPECT_EQ(engine->playingEffects(), 0);
    track->setVolume(0.3f);
    EXPECT_FLOAT_EQ(track->getVolume(), 0.3f);
}

TEST_F(SdlSoundEngineTest, TheGamesMusicStreamsAndRamps) {
    const fs::path previous = fs::current_path();
    fs::current_path(VELMOR_GAME_DIR);
    for (const auto& file : vc::gameTrackFiles()) {
        SCOPED_TRACE(file);
        vc::Sound* track = engine->play2D(file.c_str(), true, false, true);
        track->setVolume(0.0f);
        EXPECT_TRUE(engine->isPlaying(track));
        EXPECT_EQ(peakOfNextBuffers(), 0);
        track->setVolume(0.6f);
        EXPECT_GT(peakOfNextBuffers(), 1000);
        EXPECT_FALSE(engine->isDecoded(file.c_str()));
        track->setVolume(0.0f);
        track->stop();
    }
    fs::current_path(previous);
}

} // namespace

namespace {

// Started without a sound card, the game says nothing: ALSA's library, tried by SDL before it
// falls back to silence, would print its errors itself. Run in a process of its own (SDL's
// choice of driver, once made, holds for the process), with standard error into a file.
constexpr const char* silentChildVariable = "VELMOR_SILENT_SOUND_CHILD";

TEST(SilentStartChild, NoCardStillGivesAnEngine) {
    if (!std::getenv(silentChildVariable)) GTEST_SKIP() << "run by SilentStart";
    auto engine = vc::createSdlSoundEngine();
    ASSERT_NE(engine, nullptr);
    engine->play2D("resources/none.wav", false, false, false);
}

TEST(SilentStart, NoSoundCardPrintsNothingAndPlaysSilently) {
    char pattern[] = "/tmp/velmor-silent-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string errors = std::string(pattern) + "/stderr";
    // ALSA alone, on a card no machine has.
    const std::string command = std::string("env SDL_AUDIODRIVER=alsa AUDIODEV=hw:31 ") + silentChildVariable +
                                "=1 /proc/" + std::to_string(::getpid()) +
                                "/exe --gtest_filter=SilentStartChild.* >/dev/null 2>" + errors;
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(errors);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(said, "");
    fs::remove_all(pattern);
}

} // namespace
