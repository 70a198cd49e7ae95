#include "shell/SdlSoundEngine.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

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

// A 16-bit stereo sine of the given length, as a RIFF WAVE file.
void writeSineWav(const fs::path& path, double seconds) {
    const int rate = 44100;
    const auto frames = static_cast<std::uint32_t>(seconds * rate);
    std::vector<std::int16_t> samples;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const auto value = static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * 440.0 * i / rate));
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

// The loudest sample the mixer has put out since the last reset, and how many buffers it has
// mixed since, read from its post-mix hook.
std::atomic<int> mixedPeak{0};
std::atomic<int> mixedBuffers{0};
void measurePeak(void*, Uint8* stream, int length) {
    const auto* samples = reinterpret_cast<const std::int16_t*>(stream);
    int peak = mixedPeak.load();
    for (int i = 0; i < length / 2; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    mixedPeak.store(peak);
    ++mixedBuffers;
}

void waitMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Waits (up to a few seconds, for a loaded machine) until the condition holds.
template <typename Condition>
bool eventually(Condition condition) {
    for (int i = 0; i < 300 && !condition(); ++i) waitMs(10);
    return condition();
}

// The peak of what the mixer puts out over the next few buffers, once the buffers mixed
// before the last change have gone.
int peakOfNextBuffers() {
    waitMs(60);
    mixedPeak = 0;
    mixedBuffers = 0;
    eventually([] { return mixedBuffers.load() >= 6; });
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
        longClip = (dir / "long.wav").string();
        otherLongClip = (dir / "other.wav").string();
        brokenClip = (dir / "broken.wav").string();
        missingClip = (dir / "missing.wav").string();
        writeSineWav(shortClip, 0.1);
        writeSineWav(longClip, 3.0);
        writeSineWav(otherLongClip, 3.0);
        std::ofstream(brokenClip) << "RIFF this is not a wave file";
        engine = vc::createSdlSoundEngine({shortClip, longClip, otherLongClip, brokenClip, missingClip});
        ASSERT_NE(engine, nullptr);
    }
    void TearDown() override {
        engine.reset();
        fs::remove_all(dir);
    }

    fs::path dir;
    std::string shortClip, longClip, otherLongClip, brokenClip, missingClip;
    std::unique_ptr<vc::SdlSoundEngine> engine;
};

TEST_F(SdlSoundEngineTest, PreloadDecodesGoodFilesAndRemembersBadOnes) {
    EXPECT_TRUE(engine->isLoaded(shortClip.c_str()));
    EXPECT_TRUE(engine->isLoaded(longClip.c_str()));
    EXPECT_FALSE(engine->isLoaded(brokenClip.c_str()));
    EXPECT_FALSE(engine->isLoaded(missingClip.c_str()));
}

TEST_F(SdlSoundEngineTest, OneShotEndsAndLoopKeepsGoingUntilStopAll) {
    EXPECT_EQ(engine->play2D(shortClip.c_str(), false, false, false), nullptr);
    EXPECT_EQ(engine->playingChannels(), 1);
    EXPECT_EQ(engine->play2D(shortClip.c_str(), true, false, false), nullptr);
    EXPECT_EQ(engine->playingChannels(), 2);
    EXPECT_TRUE(eventually([&] { return engine->playingChannels() == 1; })) << "the one-shot ends";
    waitMs(300);
    EXPECT_EQ(engine->playingChannels(), 1) << "the loop goes on";
    engine->stopAllSounds();
    EXPECT_EQ(engine->playingChannels(), 0);
}

TEST_F(SdlSoundEngineTest, TrackedHandleSetsReadsAndStops) {
    vc::Sound* music = engine->play2D(longClip.c_str(), true, false, true);
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(engine->isPlaying(music));
    EXPECT_FLOAT_EQ(music->getVolume(), 1.0f);

    const struct {
        float set, expected;
    } cases[] = {{0.0f, 0.0f}, {0.3f, 0.3f}, {0.6f, 0.6f}, {1.5f, 1.0f}, {-0.2f, 0.0f}};
    for (const auto& c : cases) {
        music->setVolume(c.set);
        EXPECT_FLOAT_EQ(music->getVolume(), c.expected) << "set " << c.set;
        EXPECT_NEAR(engine->mixerVolume(music), c.expected, 1.0 / MIX_MAX_VOLUME) << "set " << c.set;
    }

    music->setVolume(0.4f);
    music->stop();
    EXPECT_FALSE(engine->isPlaying(music));
    EXPECT_EQ(engine->playingChannels(), 0);
    EXPECT_FLOAT_EQ(music->getVolume(), 0.4f);
    music->stop(); // a second stop is harmless
}

TEST_F(SdlSoundEngineTest, TwoTracksFadeAgainstEachOtherIndependently) {
    vc::Sound* leaving = engine->play2D(longClip.c_str(), true, false, true);
    vc::Sound* arriving = engine->play2D(otherLongClip.c_str(), true, false, true);
    ASSERT_NE(leaving, arriving);
    leaving->setVolume(0.6f);
    arriving->setVolume(0.0f);
    for (int frame = 0; frame < 6; ++frame) {
        leaving->setVolume(leaving->getVolume() - 0.1f);
        arriving->setVolume(arriving->getVolume() + 0.1f);
        EXPECT_NEAR(engine->mixerVolume(leaving), 0.5f - 0.1f * frame, 1.0 / MIX_MAX_VOLUME);
        EXPECT_NEAR(engine->mixerVolume(arriving), 0.1f + 0.1f * frame, 1.0 / MIX_MAX_VOLUME);
    }
    EXPECT_TRUE(engine->isPlaying(leaving));
    EXPECT_TRUE(engine->isPlaying(arriving));
    leaving->stop();
    EXPECT_TRUE(engine->isPlaying(arriving));
}

TEST_F(SdlSoundEngineTest, UnloadableFilesPlayNothingAndTheirHandlesDoNothing) {
    for (const std::string* file : {&brokenClip, &missingClip}) {
        EXPECT_EQ(engine->play2D(file->c_str(), false, false, false), nullptr);
        vc::Sound* track = engine->play2D(file->c_str(), true, false, true);
        ASSERT_NE(track, nullptr) << *file;
        track->setVolume(0.5f);
        EXPECT_FLOAT_EQ(track->getVolume(), 0.0f);
        track->stop();
        EXPECT_FALSE(engine->isPlaying(track));
    }
    EXPECT_EQ(engine->play2D(nullptr, false, false, true)->getVolume(), 0.0f);
    // A file never named before is tried once on its first play.
    EXPECT_NE(engine->play2D((dir / "never-heard-of.wav").c_str(), true, false, true), nullptr);
    EXPECT_EQ(engine->playingChannels(), 0);
}

TEST_F(SdlSoundEngineTest, StopAllSilencesEverythingAndOldHandlesLeaveNewTracksAlone) {
    vc::Sound* menu = engine->play2D(longClip.c_str(), true, false, true);
    engine->play2D(longClip.c_str(), false, false, false);
    engine->play2D(shortClip.c_str(), true, false, false);
    EXPECT_EQ(engine->playingChannels(), 3);
    engine->stopAllSounds();
    EXPECT_EQ(engine->playingChannels(), 0);
    EXPECT_FALSE(engine->isPlaying(menu));

    // The new track may get the old one's channel; the old handle must not reach it.
    vc::Sound* again = engine->play2D(longClip.c_str(), true, false, true);
    again->setVolume(0.5f);
    menu->setVolume(0.0f);
    menu->stop();
    EXPECT_TRUE(engine->isPlaying(again));
    EXPECT_NEAR(engine->mixerVolume(again), 0.5f, 1.0 / MIX_MAX_VOLUME);
}

TEST_F(SdlSoundEngineTest, BurstOfEffectsDropsTheExcessAndKeepsRoomForMusic) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 200; ++i) engine->play2D(longClip.c_str(), false, false, false);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_EQ(engine->playingChannels(),
              vc::SdlSoundEngine::channelCount - vc::SdlSoundEngine::trackedChannelCount);

    vc::Sound* music = engine->play2D(longClip.c_str(), true, false, true);
    EXPECT_TRUE(engine->isPlaying(music));
}

TEST_F(SdlSoundEngineTest, StartPausedStaysSilentButKeepsItsHandle) {
    vc::Sound* track = engine->play2D(longClip.c_str(), true, true, true);
    engine->play2D(longClip.c_str(), true, true, false);
    EXPECT_FALSE(engine->isPlaying(track));
    EXPECT_EQ(engine->playingChannels(), 0);
    track->setVolume(0.3f);
    EXPECT_FLOAT_EQ(track->getVolume(), 0.3f);
}

TEST_F(SdlSoundEngineTest, HandleVolumeReachesTheMixedOutput) {
    Mix_SetPostMix(measurePeak, nullptr);
    vc::Sound* music = engine->play2D(longClip.c_str(), true, false, true);
    music->setVolume(0.0f);
    EXPECT_EQ(peakOfNextBuffers(), 0) << "volume 0 is silence";
    music->setVolume(1.0f);
    EXPECT_GT(peakOfNextBuffers(), 10000) << "the sine is mixed at full level";
    music->setVolume(0.25f);
    EXPECT_NEAR(peakOfNextBuffers(), 3000, 400);
    Mix_SetPostMix(nullptr, nullptr);
}

} // namespace
