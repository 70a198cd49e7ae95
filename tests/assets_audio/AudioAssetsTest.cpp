/*
 * Checks the game's sound files as a player would hear them, and the generator that writes them.
 * Most tests walk one table of files, decode each through SDL2_mixer into float samples, and
 * measure length, loudness, spectrum or the loop seam. The fixture opens the mixer once for the
 * whole suite on a dummy driver; the engine test closes it for a while, because the engine opens
 * its own. The header test reads raw bytes instead, and the generator test compares two runs byte
 * for byte.
 */
#include "shell/SdlSoundEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path resources = fs::path(VELMOR_GAME_DIR) / "resources";

// One row of expectations per file. The length must be at least minSeconds and strictly below
// maxSeconds.
struct AudioFile {
    const char* name;
    bool music;
    double minSeconds, maxSeconds;
    // With four beats to a bar, 28 bars at 96 beats a minute are 112 beats, or 70 s, and 70 *
    // 44100 = 3087000 frames.
    std::size_t exactFrames; // for music: the loop length the generator writes, 0 = unchecked
};

// Music loops are whole bars: 28 at 96, 40 at 140 and 48 at 160 beats a minute.
const AudioFile audioFiles[] = {
    {"beep.wav", false, 0.05, 3.0, 0},
    {"beep2.wav", false, 0.02, 3.0, 0},
    {"shoot.wav", false, 0.05, 3.0, 0},
    {"explo.wav", false, 0.3, 3.0, 0},
    {"flare.wav", false, 0.05, 3.0, 0},
    {"finish.mp3", false, 1.0, 3.0, 0},
    {"Defenestration.mp3", true, 60.0, 120.0, 3087000},
    {"Redistributable_Framework.mp3", true, 60.0, 120.0, 3024000},
    {"Get_In_The_Car.mp3", true, 60.0, 120.0, 3175200},
};

// A file that can't be opened gives an empty vector, not an error, so callers check the size.
std::vector<std::uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Decoded audio as the game hears it: 44.1 kHz stereo floats from SDL2_mixer.
struct Decoded {
    // Both channels are filled in step, so the left one's size stands for the frame count.
    std::vector<float> left, right;
    std::size_t frames() const { return left.size(); }
    double seconds() const { return static_cast<double>(frames()) / 44100.0; }
};

// decode() needs the mixer open, so tests that use it belong to this fixture.
class AudioAssets : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Must be set before the audio subsystem starts, which picks its driver then; the dummy
        // one needs no sound hardware.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0);
        Mix_Init(MIX_INIT_MP3);
        // The format asked for here is the one Mix_LoadWAV converts to, and decode() relies on it
        // being 16-bit stereo at 44.1 kHz.
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0);
    }
    static void TearDownTestSuite() {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // A failed load records a test failure and returns empty audio, since a fatal assertion can't
    // be used in a function that returns a value.
    static Decoded decode(const char* name) {
        Decoded out;
        Mix_Chunk* chunk = Mix_LoadWAV((resources / name).c_str());
        EXPECT_NE(chunk, nullptr) << name << ": " << Mix_GetError();
        if (!chunk) return out;
        const auto* samples = reinterpret_cast<const std::int16_t*>(chunk->abuf);
        // alen counts bytes: two channels of two bytes make 4 per frame.
        const std::size_t frames = chunk->alen / 4;
        for (std::size_t i = 0; i < frames; ++i) {
            // Scales to the range from -1 to just under 1: -32768 becomes -1, 32767 about 0.99997.
            out.left.push_back(samples[2 * i] / 32768.0f);
            out.right.push_back(samples[2 * i + 1] / 32768.0f);
        }
        Mix_FreeChunk(chunk);
        return out;
    }
};

// Full scale is 0 dB and 0.1 is -20 dB. The floor stops silence at -180 dB instead of minus
// infinity.
double decibels(double rms) { return 20.0 * std::log10(std::max(rms, 1e-9)); }

// Covers frames from up to but not including to, both channels pooled, hence the 2 in the divisor.
// An empty range gives 0 instead of dividing by zero; to must not exceed the frame count.
double rmsOf(const Decoded& audio, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += audio.left[i] * audio.left[i] + audio.right[i] * audio.right[i];
    return std::sqrt(sum / (2.0 * std::max<std::size_t>(1, to - from)));
}

TEST_F(AudioAssets, EveryFileDecodesWithAPlausibleLength) {
    for (const auto& file : audioFiles) {
        // A missing file ends the test here, so the rows after it go unmeasured.
        ASSERT_TRUE(fs::exists(resources / file.name)) << file.name;
        const Decoded audio = decode(file.name);
        EXPECT_GE(audio.seconds(), file.minSeconds) << file.name;
        EXPECT_LT(audio.seconds(), file.maxSeconds) << file.name;
        // The info frame trims encoder delay, padding and the loop context exactly.
        if (file.exactFrames) {
            EXPECT_EQ(audio.frames(), file.exactFrames) << file.name;
        }
    }
}

TEST_F(AudioAssets, Mp3FilesAre44kStereoAndEffectsAre44kWaves) {
    for (const auto& file : audioFiles) {
        const std::vector<std::uint8_t> bytes = readBytes(resources / file.name);
        // Also guards the fixed offsets read below, the highest of which is 27.
        ASSERT_GT(bytes.size(), 44u) << file.name;
        if (std::string(file.name).find(".mp3") != std::string::npos) {
            // The first frame header: MPEG-1 layer III, sample-rate index 0 (44.1 kHz), not mono.
            EXPECT_EQ(bytes[0], 0xff) << file.name;
            // The mask drops the lowest bit, which tells whether a checksum follows, so both 0xfa
            // and 0xfb pass. A file opening with a tag instead of a frame fails.
            EXPECT_EQ(bytes[1] & 0xfe, 0xfa) << file.name;
            EXPECT_EQ((bytes[2] >> 2) & 3, 0) << file.name;
            EXPECT_NE(bytes[3] >> 6, 3) << file.name;
        } else {
            EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF") << file.name;
            // The rate is stored low byte first: 44100 is 0xAC44, so the bytes are 44 AC 00 00.
            const std::uint32_t rate = bytes[24] | bytes[25] << 8 | bytes[26] << 16 | bytes[27] << 24;
            EXPECT_EQ(rate, 44100u) << file.name;
        }
    }
}

TEST_F(AudioAssets, LevelsAreAudibleAndUnclipped) {
    for (const auto& file : audioFiles) {
        const Decoded audio = decode(file.name);
        ASSERT_GT(audio.frames(), 0u) << file.name;
        // Counts single samples of both channels, and fewer than 1 in 10000 may touch the limit. A
        // 70 s loop has 6174000 samples, so 617 pass; an effect of up to 5000 frames may have
        // none.
        std::size_t clipped = 0;
        for (std::size_t i = 0; i < audio.frames(); ++i)
            clipped += (std::abs(audio.left[i]) >= 0.999f) + (std::abs(audio.right[i]) >= 0.999f);
        EXPECT_LT(static_cast<double>(clipped) / (2.0 * audio.frames()), 1e-4) << file.name;

        const double level = decibels(rmsOf(audio, 0, audio.frames()));
        RecordProperty(std::string(file.name) + "_rms_db", std::to_string(level));
        // Music has to sit in a band from -24 to -8 dB, while effects only need to be above a
        // floor.
        if (file.music) {
            EXPECT_GT(level, -24.0) << file.name;
            EXPECT_LT(level, -8.0) << file.name;
            // No stretch of the loop falls silent.
            const std::size_t window = 44100 * 2;
            // Steps in whole 2 s windows; a shorter remainder at the end isn't measured.
            for (std::size_t at = 0; at + window <= audio.frames(); at += window)
                EXPECT_GT(decibels(rmsOf(audio, at, at + window)), -40.0) << file.name << " at " << at / 44100 << " s";
        } else {
            EXPECT_GT(level, -40.0) << file.name;
        }
    }
}

// The music should carry a bass, a body and cymbals, not be all rumble or all hiss.
TEST_F(AudioAssets, MusicSpectrumHasBassBodyAndTop) {
    for (const auto& file : audioFiles) {
        if (!file.music) continue;
        const Decoded audio = decode(file.name);
        // Each coefficient sets a one-pole low-pass filter, 1 - exp(-2 * pi * cutoff / rate):
        // about 0.028 for 200 Hz and 0.51 for 5000 Hz.
        const float lowCoefficient = 1.0f - std::exp(-2.0f * 3.14159265f * 200.0f / 44100.0f);
        const float highCoefficient = 1.0f - std::exp(-2.0f * 3.14159265f * 5000.0f / 44100.0f);
        float low = 0, belowHigh = 0;
        double lowEnergy = 0, highEnergy = 0, total = 0;
        for (std::size_t i = 0; i < audio.frames(); ++i) {
            const float x = 0.5f * (audio.left[i] + audio.right[i]);
            // The filter moves a fraction of the way to each new sample, so slow swings pass and
            // fast ones average out.
            low += lowCoefficient * (x - low);
            belowHigh += highCoefficient * (x - belowHigh);
            lowEnergy += low * low;
            // What the 5000 Hz low-pass leaves out of the signal is its top end.
            highEnergy += (x - belowHigh) * (x - belowHigh);
            total += x * x;
        }
        // The filters roll off gently, so these are rough shares, not exact bands. A silent track
        // gives 0 / 0, which fails every comparison below.
        const double lowShare = lowEnergy / total, highShare = highEnergy / total;
        RecordProperty(std::string(file.name) + "_low_share", std::to_string(lowShare));
        RecordProperty(std::string(file.name) + "_high_share", std::to_string(highShare));
        EXPECT_GT(lowShare, 0.08) << file.name;
        EXPECT_LT(lowShare, 0.8) << file.name;
        EXPECT_GT(highShare, 0.002) << file.name;
        EXPECT_LT(highShare, 0.2) << file.name;
    }
}

// Played looped, the last sample runs into the first: the step there must look like any other
// step inside the track, and the sound must not drop away on either side.
TEST_F(AudioAssets, MusicLoopSeamIsContinuous) {
    for (const auto& file : audioFiles) {
        if (!file.music) continue;
        const Decoded audio = decode(file.name);
        ASSERT_GT(audio.frames(), 44100u);
        std::vector<float> steps;
        for (std::size_t i = 1; i < audio.frames(); ++i) steps.push_back(std::abs(audio.left[i] - audio.left[i - 1]));
        // Puts the 99th percentile in its place without a full sort. The steps come from the left
        // channel alone, and the result is the limit for both channels' seams.
        std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
        const float typicalLargeStep = steps[steps.size() * 99 / 100];
        const std::size_t last = audio.frames() - 1;
        EXPECT_LE(std::abs(audio.left[0] - audio.left[last]), typicalLargeStep) << file.name;
        EXPECT_LE(std::abs(audio.right[0] - audio.right[last]), typicalLargeStep) << file.name;

        // A gap (an encoder's delay or padding left in) would show as near-silence on one side.
        const std::size_t window = 220; // 5 ms
        std::vector<double> levels;
        for (std::size_t at = 0; at + window <= audio.frames(); at += window) levels.push_back(rmsOf(audio, at, at + window));
        // Selection reorders its input, and levels must stay in time order for the seam check
        // below.
        std::vector<double> sorted = levels;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 50, sorted.end());
        // The reference is the track's own 2nd percentile of loudness, so a quiet passage lowers
        // the bar. A quarter of it is about 12 dB less.
        const double quietFloor = 0.25 * sorted[sorted.size() / 50];
        // Six windows cover about 30 ms on each side of the seam.
        for (std::size_t k = 0; k < 6; ++k) {
            EXPECT_GE(levels[k], quietFloor) << file.name << " window " << k << " after the seam";
            EXPECT_GE(levels[levels.size() - 1 - k], quietFloor) << file.name << " window " << k << " before the seam";
        }
    }
}

// Looped, the end runs straight into the start: a level step there is heard as a jolt on every
// pass, so the last and the first 50 ms sit at the same loudness.
TEST_F(AudioAssets, MusicLoopSeamIsLevelMatched) {
    for (const auto& file : audioFiles) {
        if (!file.music) continue;
        SCOPED_TRACE(file.name);
        const Decoded audio = decode(file.name);
        const std::size_t window = 44100 / 20;
        // Keeps the two 50 ms windows from overlapping.
        ASSERT_GT(audio.frames(), 2 * window);
        const double first = decibels(rmsOf(audio, 0, window));
        const double last = decibels(rmsOf(audio, audio.frames() - window, audio.frames()));
        RecordProperty(std::string(file.name) + "_seam_first_db", std::to_string(first));
        RecordProperty(std::string(file.name) + "_seam_last_db", std::to_string(last));
        // 1.5 dB is a ratio of about 1.19 in amplitude.
        EXPECT_NEAR(last, first, 1.5);
    }
}

TEST_F(AudioAssets, TheGameEngineCanPlayEveryFile) {
    const fs::path previous = fs::current_path();
    // The engine's file names are resolved against the working directory, so the test moves there
    // and returns afterwards.
    fs::current_path(VELMOR_GAME_DIR);
    TearDownTestSuite(); // the engine opens the mixer itself
    {
        // The inner block drops the engine's handle before the fixture opens the mixer again.
        auto engine = vc::createSdlSoundEngine();
        ASSERT_NE(engine, nullptr);
        for (const auto& file : vc::gameEffectFiles()) EXPECT_TRUE(engine->canPlayEffect(file.c_str())) << file;
        for (const auto& file : vc::gameTrackFiles()) EXPECT_TRUE(engine->canStreamTrack(file.c_str())) << file;
    }
    fs::current_path(previous);
    // Reopens the mixer for any test that follows and for the suite's own teardown, which closes
    // it once more.
    SetUpTestSuite();
}

// Runs outside the fixture, since it compares files and decodes nothing.
TEST(AudioGenerator, TwoRunsWriteIdenticalBytes) {
    const std::string generator = VELMOR_BINARY_DIR "/tools/assetgen/audio/velmor-assetgen-audio";
    // mkdtemp writes the unique name over the X characters, so this must be a writable array.
    char pattern[] = "/tmp/velmor-audiogen-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    for (const char* run : {"a", "b"})
        ASSERT_EQ(std::system((generator + " " + (root / run).string()).c_str()), 0) << run;
    for (const auto& file : audioFiles) {
        const auto first = readBytes(root / "a" / file.name);
        // Without this, a file missing from both runs would compare as two equal empty vectors.
        EXPECT_FALSE(first.empty()) << file.name;
        EXPECT_TRUE(first == readBytes(root / "b" / file.name)) << file.name;
    }
    fs::remove_all(root);
}

} // namespace
