/*
 * Synthesises short sound effects sample by sample and returns each as a finished stereo buffer. A
 * builder allocates a fixed length, then fills the left channel from oscillators, and in some
 * sounds noise and filters, shaped by a pluck envelope. The left channel is then copied to the
 * right, some sounds get a room, the end is faded and the level is set. Normalising comes last
 * because the earlier steps change the peak. Noise seeds are fixed, so repeated runs draw the same
 * noise.
 */
#include "Effects.h"

#include <algorithm>
#include <cmath>

namespace audiogen {

namespace {

std::size_t frames(double seconds) { return static_cast<std::size_t>(seconds * sampleRate); }

// A short attack against clicks, then an exponential fall.
double pluck(double t, double attack, double decay) {
    // Both branches meet at 1 when t equals attack. With attack 0.002 and decay 0.05, the level at
    // 0.052 s is exp(-1), about 0.37.
    return t < attack ? t / attack : std::exp(-(t - attack) / decay);
}

// Ends every effect with a few milliseconds' fade so the last sample is silence.
void fadeTail(Stereo& audio, double seconds) {
    // Clamped so that a sound shorter than the fade is not indexed before its start; with n at 0
    // the loop never divides.
    const std::size_t n = std::min(audio.frames(), frames(seconds));
    for (std::size_t i = 0; i < n; ++i) {
        // i counts back from the end, so the last frame gets gain 0 and earlier ones rise towards
        // 1.
        const float gain = static_cast<float>(i) / static_cast<float>(n);
        audio.left[audio.frames() - 1 - i] *= gain;
        audio.right[audio.frames() - 1 - i] *= gain;
    }
}

// Feeds only the left channel to the reverb, so left must be filled first. The tail is as long as
// the input, so the buffer needs spare time for the room to ring.
void addRoom(Stereo& audio, double room, float wet) {
    Reverb reverb(room, 0.4);
    const Stereo tail = processOnce(reverb, audio.left);
    for (std::size_t i = 0; i < audio.frames(); ++i) {
        audio.left[i] += tail.left[i] * wet;
        audio.right[i] += tail.right[i] * wet;
    }
}

void monoToBoth(Stereo& audio) { audio.right = audio.left; }

// Two rising square-ish tones, like a console confirming a choice.
Stereo twoTone(double first, double second, double gap, double length) {
    Stereo out(frames(length));
    Oscillator a, b;
    Svf filter;
    filter.set(5000, 0.7);
    for (std::size_t i = 0; i < out.frames(); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        // The first tone is cut at the gap, where its envelope is still near 0.28 with the beep's
        // 0.065 s; the lowpass after the mix softens that edge.
        float value = a.square(first, 0.35) * static_cast<float>(t < gap ? pluck(t, 0.002, 0.05) : 0.0);
        // b advances only from the gap onwards, so the second tone starts at phase 0.
        if (t >= gap) value += b.square(second, 0.35) * static_cast<float>(pluck(t - gap, 0.002, 0.07));
        out.left[i] = filter.lowpass(value);
    }
    return out;
}

} // namespace

void normalise(Stereo& audio, float peak) {
    float loudest = 0.0f;
    for (std::size_t i = 0; i < audio.frames(); ++i)
        loudest = std::max({loudest, std::abs(audio.left[i]), std::abs(audio.right[i])});
    // Silence has no peak to scale by; returning here avoids dividing by zero.
    if (loudest <= 0.0f) return;
    for (std::size_t i = 0; i < audio.frames(); ++i) {
        audio.left[i] *= peak / loudest;
        audio.right[i] *= peak / loudest;
    }
}

Stereo menuChoiceBeep() {
    // Notes 83 and 88 are about 988 Hz and 1319 Hz, a fourth apart.
    Stereo out = twoTone(midiToHz(83), midiToHz(88), 0.065, 0.32);
    addRoom(out, 0.5, 0.15f);
    // Copying after the room replaces the right channel, so both sides carry the left tail.
    monoToBoth(out);
    fadeTail(out, 0.02);
    normalise(out, 0.5f);
    return out;
}

Stereo cursorStepBeep() {
    Stereo out(frames(0.09));
    Oscillator tone, overtone;
    for (std::size_t i = 0; i < out.frames(); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const float value = tone.sine(1320.0) + 0.25f * overtone.sine(2640.0);
        out.left[i] = value * static_cast<float>(pluck(t, 0.002, 0.022));
    }
    monoToBoth(out);
    fadeTail(out, 0.01);
    normalise(out, 0.45f);
    return out;
}

Stereo laserVolley() {
    Stereo out(frames(0.3));
    Oscillator zap, body, sub;
    Svf filter;
    Noise noise(7);
    for (std::size_t i = 0; i < out.frames(); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        // A fast downward sweep is what makes a synth sound like a laser.
        const double f = 260.0 + 2100.0 * std::exp(-t / 0.045);
        // The cutoff is refreshed every 16 samples to save work; i = 0 is included, so the filter
        // is set before its first use.
        if (i % 16 == 0) filter.set(1200.0 + 6000.0 * std::exp(-t / 0.06), 1.4);
        const float tone = zap.square(f, 0.3) + 0.6f * body.saw(f * 1.503) + 0.4f * sub.sine(f * 0.5);
        const float burst = noise.next() * static_cast<float>(std::exp(-t / 0.006));
        out.left[i] = filter.lowpass(tone + burst) * static_cast<float>(pluck(t, 0.001, 0.075));
    }
    monoToBoth(out);
    fadeTail(out, 0.03);
    normalise(out, 0.45f);
    return out;
}

Stereo shipExplosion() {
    Stereo out(frames(1.8));
    Oscillator thump;
    Svf rumble, crackleFilter;
    crackleFilter.set(3000, 0.8);
    Noise noise(11), sparks(12);
    float crackle = 0.0f;
    for (std::size_t i = 0; i < out.frames(); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        if (i % 16 == 0) rumble.set(110.0 + 5200.0 * std::exp(-t / 0.18), 0.9);
        const float body = rumble.lowpass(noise.next()) * static_cast<float>(pluck(t, 0.003, 0.45) * 1.6);
        const float low = thump.sine(32.0 + 60.0 * std::exp(-t / 0.08)) * static_cast<float>(pluck(t, 0.002, 0.3));
        // Sparse debris crackling in the first half second.
        if (sparks.next() > 0.995f - static_cast<float>(t) * 0.01f && t < 0.6) crackle = sparks.next();
        // A spark sets crackle to a random value of either sign, which then falls to about 37% in
        // 200 samples, or 4.5 ms.
        crackle *= 0.995f;
        const float debris = crackleFilter.bandpass(crackle) * static_cast<float>(std::exp(-t / 0.3));
        out.left[i] = std::tanh(1.4f * (body + 0.9f * low + 0.8f * debris));
    }
    monoToBoth(out);
    // The room follows the mono copy here, so each side keeps its own reverb output.
    addRoom(out, 0.7, 0.25f);
    fadeTail(out, 0.3);
    normalise(out, 0.75f);
    return out;
}

Stereo hitFlare() {
    Stereo out(frames(0.35));
    Oscillator ring, thud;
    Svf band;
    band.set(2400, 1.2);
    Noise noise(21);
    for (std::size_t i = 0; i < out.frames(); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const float hiss = band.bandpass(noise.next()) * static_cast<float>(pluck(t, 0.001, 0.05)) * 2.0f;
        // The ping falls from 2000 Hz towards 900 Hz.
        const float ping = ring.sine(900.0 + 1100.0 * std::exp(-t / 0.03)) * static_cast<float>(pluck(t, 0.001, 0.07));
        const float knock = thud.sine(150.0) * static_cast<float>(pluck(t, 0.002, 0.04));
        out.left[i] = hiss + 0.5f * ping + 0.6f * knock;
    }
    monoToBoth(out);
    addRoom(out, 0.4, 0.12f);
    fadeTail(out, 0.03);
    normalise(out, 0.5f);
    return out;
}

} // namespace audiogen
