/*
 * Renders a single note by choosing a synthesis routine from the track's voice. The pitched
 * routines run oscillators through a swept low-pass filter and an envelope, while the drums and
 * the riser shape sines, squares and noise with decay or swell curves of their own. The note's
 * length in seconds, the gate, sets the duration of the pitched voices and the riser; drums ignore
 * it and use fixed lengths. Every result then gets a short fade at its end. Oscillators, filters
 * and noise are local to a call, so notes can be rendered in any order.
 */
#include "Voices.h"

#include <algorithm>
#include <cmath>

namespace audiogen {

namespace {

// Filters are retuned every few samples: cheap, and far faster than any sweep we make.
constexpr int filterUpdateFrames = 16;

// The extra frame keeps the buffer from being empty: zero or negative seconds still give 1 frame,
// which also keeps the riser's division by its frame count valid.
std::size_t framesFor(double seconds) { return static_cast<std::size_t>(std::max(0.0, seconds) * sampleRate) + 1; }

// Turns a detune into a frequency factor; 1200 cents are an octave, so 1200 gives 2.0 and 11 gives
// about 1.0064.
double cents(double amount) { return std::pow(2.0, amount / 1200.0); }

Stereo pad(const Track& track, const Note& note, double gate, Noise& noise) {
    const Adsr env{0.45, 1.8, 0.75, 1.1};
    const double f = midiToHz(note.pitch);
    // These start values come from the note's own noise, so they vary with the seed. A braced list
    // is evaluated left to right, which keeps the three draws in a fixed order.
    Oscillator osc[3] = {Oscillator(0.5 + 0.5 * noise.next()), Oscillator(0.5 + 0.5 * noise.next()),
                         Oscillator(0.5 + 0.5 * noise.next())};
    const double detune[3] = {cents(-11), 1.0, cents(11)};
    Svf filterLeft, filterRight;
    EnvelopeRamp ramp(env, gate);
    // Sized from the envelope's end rather than the gate, so the release after the gate has room
    // to sound.
    Stereo out(framesFor(env.end(gate)));
    const double start = note.beat; // the slow sweep is tied to the song, so chords share it
    for (std::size_t i = 0; i < out.frames(); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const float shape = ramp.next();
        // The test is true at frame 0, so the filters are tuned before they process their first
        // sample.
        if (i % filterUpdateFrames == 0) {
            // The sine is mapped to 0..1. It moves 0.11 cycles a second, about 9 s a cycle, and
            // notes on the same beat start at the same point. At brightness 1 the cutoff tops out
            // at 700 + 1500 = 2200 Hz.
            const double sweep = 0.5 + 0.5 * std::sin(2.0 * pi * (start * 0.02 + t * 0.11));
            const double cutoff = track.brightness * (700.0 + 1500.0 * sweep) * (0.6 + 0.4 * shape);
            filterLeft.set(cutoff, 0.9);
            filterRight.set(cutoff, 0.9);
        }
        const float a = osc[0].saw(f * detune[0]), b = osc[1].saw(f * detune[1]), c = osc[2].saw(f * detune[2]);
        const float level = shape * 0.11f * note.velocity;
        // The flat saw goes left and the sharp one right, with the undetuned saw in both as a
        // steady centre.
        out.left[i] = filterLeft.lowpass(a + 0.6f * b) * level;
        out.right[i] = filterRight.lowpass(c + 0.6f * b) * level;
    }
    return out;
}

Stereo bass(const Track& track, const Note& note, double gate, Noise&) {
    const Adsr env{0.003, 0.3, 0.65, 0.04};
    const double f = midiToHz(note.pitch);
    Oscillator saw, square(0.25), sub;
    const double sharp = cents(4);
    Svf filter;
    EnvelopeRamp ramp(env, gate);
    Stereo out(framesFor(env.end(gate)));
    for (std::size_t i = 0; i < out.frames(); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        // At brightness 1 and full velocity the cutoff falls from 1860 Hz towards 160 Hz. Velocity
        // scales the sweep as well as the level, so at 0.5 it starts at 1010 Hz and the note is
        // duller, not just quieter.
        if (i % filterUpdateFrames == 0)
            filter.set(track.brightness * (160.0 + 1700.0 * std::exp(-t / 0.09) * note.velocity), 1.3);
        const float tone = filter.lowpass(0.6f * saw.saw(f) + 0.4f * square.square(f * sharp));
        // The sine joins after the filter, so the fundamental keeps its weight when the cutoff has
        // dropped.
        const float value = (tone + 0.55f * sub.sine(f)) * ramp.next() * 0.26f * note.velocity;
        out.left[i] = out.right[i] = value;
    }
    return out;
}

Stereo arp(const Track& track, const Note& note, double gate, Noise&) {
    const Adsr env{0.002, 0.16, 0.0, 0.08};
    const double f = midiToHz(note.pitch);
    Oscillator a, b(0.3);
    const double sharp = cents(7);
    Svf filter;
    EnvelopeRamp ramp(env, gate);
    // Caps the note at 0.6 s even when its gate is longer; fadeEnd smooths the cut.
    Stereo out(framesFor(std::min(env.end(gate), 0.6)));
    for (std::size_t i = 0; i < out.frames(); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        if (i % filterUpdateFrames == 0)
            filter.set(track.brightness * (500.0 + 4200.0 * std::exp(-t / 0.05)), 1.2);
        const float value = filter.lowpass(a.square(f, 0.3) + 0.5f * b.saw(f * sharp)) *
                            ramp.next() * 0.14f * note.velocity;
        out.left[i] = out.right[i] = value;
    }
    return out;
}

Stereo lead(const Track& track, const Note& note, double gate, Noise&) {
    const Adsr env{0.01, 0.45, 0.72, 0.14};
    const double f = midiToHz(note.pitch);
    Oscillator a, b(0.37), c(0.71);
    const double flat = cents(-6), sharp = cents(6);
    Svf filter;
    EnvelopeRamp ramp(env, gate);
    // Lives outside the loop because it is recomputed only every 16 frames and must hold its value
    // in between.
    double bend = 1.0;
    Stereo out(framesFor(env.end(gate)));
    for (std::size_t i = 0; i < out.frames(); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        if (i % filterUpdateFrames == 0) {
            // Vibrato comes in only on held notes, as a player would do it.
            const double depth = 0.2 * std::clamp((t - 0.22) / 0.3, 0.0, 1.0);
            // Depth is in semitones, and dividing by 12 turns it into octaves for the power of
            // two. It is 0 up to 0.22 s, 0.1 at 0.37 s and stays at 0.2 from 0.52 s on.
            bend = std::pow(2.0, depth * std::sin(2.0 * pi * 5.4 * t) / 12.0);
            filter.set(track.brightness * (1800.0 + 3200.0 * std::exp(-t / 0.18)), 1.05);
        }
        // All three oscillators share the bend, so the vibrato moves the square an octave below
        // along with the saws.
        const float tone = a.saw(f * bend * flat) + b.saw(f * bend * sharp) + 0.35f * c.square(f * bend * 0.5);
        const float value = filter.lowpass(tone) * ramp.next() * 0.12f * note.velocity;
        out.left[i] = out.right[i] = value;
    }
    return out;
}

Stereo stab(const Track& track, const Note& note, double gate, Noise&) {
    const Adsr env{0.003, 0.12, 0.25, 0.09};
    const double f = midiToHz(note.pitch);
    Oscillator a, b(0.5);
    const double flat = cents(-9), sharp = cents(9);
    Svf filterLeft, filterRight;
    EnvelopeRamp ramp(env, gate);
    Stereo out(framesFor(env.end(gate)));
    for (std::size_t i = 0; i < out.frames(); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        if (i % filterUpdateFrames == 0) {
            const double cutoff = track.brightness * (900.0 + 3500.0 * std::exp(-t / 0.07));
            filterLeft.set(cutoff, 1.0);
            filterRight.set(cutoff, 1.0);
        }
        const float level = ramp.next() * 0.08f * note.velocity;
        // Each side has one saw, 18 cents apart, and its own filter, since a filter carries state
        // from sample to sample.
        out.left[i] = filterLeft.lowpass(a.saw(f * flat)) * level;
        out.right[i] = filterRight.lowpass(b.saw(f * sharp)) * level;
    }
    return out;
}

Stereo kick(const Note& note, Noise& noise) {
    // Pitch 60 stands for the drum's natural 47 Hz, and 72 would double it to 94 Hz. The snare
    // uses the same scheme around 185 Hz.
    const double base = 47.0 * std::pow(2.0, (note.pitch - 60.0) / 12.0);
    Oscillator body;
    Svf click;
    click.set(3500, 0.7);
    Stereo out(framesFor(0.45));
    for (std::size_t i = 0; i < out.frames(); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        // The pitch drops quickly from base + 120, or 167 Hz at pitch 60, which gives the thump
        // its attack.
        const double f = base + 120.0 * std::exp(-t / 0.028);
        float value = body.sine(f) * static_cast<float>(std::exp(-t / 0.16));
        value += click.bandpass(noise.next()) * static_cast<float>(0.5 * std::exp(-t / 0.004));
        // Velocity is applied after tanh, so a softer hit keeps the same saturation, and the
        // output stays within 0.32 times the velocity.
        value = std::tanh(1.6f * value) * 0.32f * note.velocity;
        out.left[i] = out.right[i] = value;
    }
    return out;
}

Stereo snare(const Note& note, Noise& noise) {
    const double f = 185.0 * std::pow(2.0, (note.pitch - 60.0) / 12.0);
    Oscillator body;
    Svf band, high;
    band.set(2600, 0.6);
    high.set(900, 0.7);
    Stereo out(framesFor(0.35));
    for (std::size_t i = 0; i < out.frames(); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const float tone = body.sine(f * (1.0 + 0.5 * std::exp(-t / 0.01))) * static_cast<float>(std::exp(-t / 0.045));
        // The rattle decays over 0.11 s against 0.045 s for the tone, so the tail of the hit is
        // mostly noise.
        const float rattle = high.highpass(band.bandpass(noise.next()) * 1.6f) * static_cast<float>(std::exp(-t / 0.11));
        const float value = (0.45f * tone + 0.55f * rattle) * 0.9f * note.velocity;
        out.left[i] = out.right[i] = value;
    }
    return out;
}

Stereo tom(const Note& note, Noise& noise) {
    // Here the pitch is a real MIDI note, unlike in kick and snare. The frequency starts at 1.6
    // times its value and settles: pitch 50 goes from about 235 Hz to 147 Hz.
    const double f = midiToHz(note.pitch);
    Oscillator body;
    Stereo out(framesFor(0.4));
    for (std::size_t i = 0; i < out.frames(); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const float value = (body.sine(f * (1.0 + 0.6 * std::exp(-t / 0.05))) + 0.1f * noise.next() * std::exp(-t / 0.01f)) *
                            static_cast<float>(std::exp(-t / 0.16) * 0.4 * note.velocity);
        out.left[i] = out.right[i] = value;
    }
    return out;
}

// Metallic noise for hats and cymbals: square partials at odd ratios plus filtered noise.
Stereo cymbal(const Note& note, Noise& noise, double decay, double length, double cutoff, float level) {
    static const double ratios[] = {1.0, 1.342, 1.2312, 1.6532, 1.9523, 2.1523};
    Oscillator partial[6];
    Svf highLeft, highRight;
    highLeft.set(cutoff, 0.8);
    highRight.set(cutoff * 1.07, 0.8);
    Stereo out(framesFor(length));
    for (std::size_t i = 0; i < out.frames(); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        float metal = 0.0f;
        for (int p = 0; p < 6; ++p) metal += partial[p].square(330.0 * ratios[p]);
        const float env = static_cast<float>(std::exp(-t / decay)) * level * note.velocity;
        // Both sides share the square partials but draw separate noise, which spreads the sound.
        // Left draws first, and swapping the two lines would change the samples.
        out.left[i] = highLeft.highpass(0.08f * metal + noise.next()) * env;
        out.right[i] = highRight.highpass(0.08f * metal + noise.next()) * env;
    }
    return out;
}

Stereo riser(const Note& note, double gate, Noise& noise) {
    Svf left, right;
    Stereo out(framesFor(gate));
    for (std::size_t i = 0; i < out.frames(); ++i) {
        const double x = static_cast<double>(i) / static_cast<double>(out.frames());
        if (i % filterUpdateFrames == 0) {
            // Rises by equal ratios, not equal steps: 300 Hz at the start, about 1643 Hz halfway
            // and close to 9000 Hz at the end.
            const double cutoff = 300.0 * std::pow(30.0, x);
            left.set(cutoff, 2.0);
            right.set(cutoff * 1.1, 2.0);
        }
        // Swells to the downbeat and stops on it, with a few milliseconds' fade against a click.
        const double fadeOut = std::min(1.0, (1.0 - x) * gate * 200.0);
        // The fade factor drops below 1 in the last 1/200 s, or 5 ms; before that the square of x
        // alone shapes the swell.
        const float env = static_cast<float>(x * x * fadeOut * 0.22 * note.velocity);
        out.left[i] = left.bandpass(noise.next()) * env;
        out.right[i] = right.bandpass(noise.next()) * env;
    }
    return out;
}

// Whatever a voice still sounds when its buffer ends fades over a few milliseconds, so a
// truncated decay never ends in a step.
void fadeEnd(Stereo& voice) {
    // 5 ms worth of frames, or the whole buffer if that is shorter, so the backward index never
    // passes the start.
    const std::size_t fade = std::min<std::size_t>(voice.frames(), sampleRate / 200);
    for (std::size_t i = 0; i < fade; ++i) {
        // Index 0 is the last frame, so the buffer ends on exactly zero.
        const float gain = static_cast<float>(i) / static_cast<float>(fade);
        voice.left[voice.frames() - 1 - i] *= gain;
        voice.right[voice.frames() - 1 - i] *= gain;
    }
}

Stereo voiceFor(const Track& track, const Note& note, double gate, Noise& noise) {
    switch (track.voice) {
    case Voice::Pad: return pad(track, note, gate, noise);
    case Voice::Bass: return bass(track, note, gate, noise);
    case Voice::Arp: return arp(track, note, gate, noise);
    case Voice::Lead: return lead(track, note, gate, noise);
    case Voice::Stab: return stab(track, note, gate, noise);
    case Voice::Kick: return kick(note, noise);
    case Voice::Snare: return snare(note, noise);
    case Voice::Tom: return tom(note, noise);
    // The arguments are decay, length, cutoff and level. Each length is over four decay times, so
    // little is left to cut: the hat is down to about 0.4 percent after 0.12 s.
    case Voice::Hat: return cymbal(note, noise, 0.022, 0.12, 7500.0, 0.26f);
    case Voice::OpenHat: return cymbal(note, noise, 0.14, 0.6, 7000.0, 0.2f);
    case Voice::Crash: return cymbal(note, noise, 0.9, 4.5, 4200.0, 0.22f);
    case Voice::Riser: return riser(note, gate, noise);
    }
    return Stereo();
}

} // namespace

Stereo renderNote(const Track& track, const Note& note, double secondsPerBeat, std::uint32_t seed) {
    Noise noise(seed);
    // Beats become seconds here: 4 beats at 160 a minute, 0.375 s each, give a gate of 1.5 s.
    Stereo voice = voiceFor(track, note, note.length * secondsPerBeat, noise);
    fadeEnd(voice);
    return voice;
}

} // namespace audiogen
