#include "shell/MixLimiter.h"

#include "shell/SdlLibrary.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

namespace vc {

namespace {

constexpr float busHeadroom = 0.5f;
constexpr float makeUp = 1.0f / busHeadroom;
// The highest the output goes: half a decibel under full scale.
constexpr float ceiling = 32767.0f * 0.944f;
// The gain comes back to full by about two thirds in this many seconds once a peak has passed.
constexpr float releaseSeconds = 0.12f;
constexpr int outputRate = 44100;
constexpr std::int32_t busLimit = 32767;

// Only the mixer's thread touches the gain; the count is read by checks on another thread.
float gain = makeUp;
std::atomic<std::uint64_t> saturated{0};

void limit(int /*channel*/, void* stream, int length, void* /*udata*/) {
    static const float release = 1.0f - std::exp(-1.0f / (releaseSeconds * outputRate));
    auto* samples = reinterpret_cast<std::int16_t*>(stream);
    const int count = length / static_cast<int>(sizeof(std::int16_t));
    std::uint64_t cut = 0;
    for (int i = 0; i + 1 < count; i += 2) {
        const std::int32_t left = samples[i], right = samples[i + 1];
        const std::int32_t peak = std::max(std::abs(left), std::abs(right));
        cut += (std::abs(left) >= busLimit ? 1 : 0) + (std::abs(right) >= busLimit ? 1 : 0);
        gain += (makeUp - gain) * release;
        if (static_cast<float>(peak) * gain > ceiling) gain = ceiling / static_cast<float>(peak);
        samples[i] = static_cast<std::int16_t>(std::lround(static_cast<float>(left) * gain));
        samples[i + 1] = static_cast<std::int16_t>(std::lround(static_cast<float>(right) * gain));
    }
    if (cut) saturated.fetch_add(cut, std::memory_order_relaxed);
}

} // namespace

int busVolume(float volume) { return static_cast<int>(std::lround(volume * busHeadroom)); }

float heardVolume(int volumeOnBus) { return static_cast<float>(volumeOnBus) / busHeadroom; }

void installMixLimiter() {
    gain = makeUp;
    // An effect on the finished mix rather than the post-mix hook: it runs before that hook, so
    // whatever else listens there hears the limited output, and nothing can push it aside.
    sdlLibrary()->Mix_RegisterEffect(MIX_CHANNEL_POST, limit, nullptr, nullptr);
}

std::uint64_t busSaturatedSamples() { return saturated.load(std::memory_order_relaxed); }

} // namespace vc
