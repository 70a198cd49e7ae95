#pragma once
// The synthesiser's building blocks: oscillators, envelopes, filters, noise, delay and reverb.
// Everything is plain arithmetic on floats so that two runs give the same bytes.
#include <cmath>
#include <cstdint>
#include <vector>

namespace audiogen {

constexpr int sampleRate = 44100;
constexpr double pi = 3.14159265358979323846;

inline double midiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// A small, fast, seeded noise source (xorshift), uniform in -1..1.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state(seed * 2654435761u + 0x9e3779b9u) {
        if (state == 0) state = 1;
    }
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }

private:
    std::uint32_t state;
};

// Band-limited (polyBLEP) oscillator with a running phase in 0..1.
class Oscillator {
public:
    explicit Oscillator(double startPhase = 0.0) : phase(startPhase) {}
    // Each call returns the current value and advances by frequency / sampleRate.
    float saw(double frequency);
    float square(double frequency, double pulseWidth = 0.5);
    float triangle(double frequency);
    float sine(double frequency);

private:
    void advance(double increment) {
        phase += increment;
        phase -= std::floor(phase);
    }
    double phase;
    float triangleState = 0.0f;
};

// Attack, decay to sustain while the gate is held, then release; closed form in time so a
// voice needs no state. Times in seconds.
struct Adsr {
    double attack, decay, sustain, release;
    double level(double t, double gate) const;
    double end(double gate) const { return gate + release * 6.0; }
};

// Walks an envelope sample by sample, evaluating it exactly every few samples and ramping in
// between: the curve is indistinguishable and the exponentials cost a sixteenth.
class EnvelopeRamp {
public:
    EnvelopeRamp(const Adsr& envelope, double gateSeconds) : env(envelope), gate(gateSeconds) {}
    float next() {
        if (index % blockFrames == 0) {
            const double t = static_cast<double>(index) / sampleRate;
            current = static_cast<float>(env.level(t, gate));
            const float target = static_cast<float>(env.level(t + static_cast<double>(blockFrames) / sampleRate, gate));
            step = (target - current) / blockFrames;
        }
        ++index;
        const float value = current;
        current += step;
        return value;
    }

private:
    static constexpr int blockFrames = 16;
    Adsr env;
    double gate;
    std::size_t index = 0;
    float current = 0.0f, step = 0.0f;
};

// Zero-delay-feedback state-variable filter.
class Svf {
public:
    void set(double cutoff, double resonanceQ);
    float lowpass(float x);
    float bandpass(float x);
    float highpass(float x);

private:
    void tick(float x);
    float ic1 = 0, ic2 = 0, a1 = 0, a2 = 0, a3 = 0, k = 1;
    float low = 0, band = 0, high = 0;
};

// One-pole lowpass, for damping and smoothing.
class OnePole {
public:
    void set(double cutoff) { coefficient = static_cast<float>(1.0 - std::exp(-2.0 * pi * cutoff / sampleRate)); }
    float process(float x) {
        state += coefficient * (x - state);
        return state;
    }

private:
    float coefficient = 1.0f, state = 0.0f;
};

// A stereo buffer of float frames.
struct Stereo {
    explicit Stereo(std::size_t frames = 0) : left(frames, 0.0f), right(frames, 0.0f) {}
    std::size_t frames() const { return left.size(); }
    std::vector<float> left, right;
};

// Freeverb-style room: parallel damped combs into series allpasses, one set per side.
class Reverb {
public:
    Reverb(double roomSize, double damping);
    void process(float input, float& outLeft, float& outRight);

private:
    struct Comb {
        std::vector<float> buffer;
        std::size_t index = 0;
        float store = 0;
    };
    struct Allpass {
        std::vector<float> buffer;
        std::size_t index = 0;
    };
    std::vector<Comb> combs[2];
    std::vector<Allpass> allpasses[2];
    float feedback, damp;
};

// Ping-pong echo with a darkening feedback path.
class PingPongDelay {
public:
    PingPongDelay(std::size_t delayFrames, float feedback, double toneCutoff);
    void process(float input, float& outLeft, float& outRight);

private:
    std::vector<float> left, right;
    std::size_t index = 0;
    float feedback;
    OnePole toneLeft, toneRight;
};

// Runs a stereo effect over a loop twice and keeps the second pass, so the effect's tail from
// the end of the loop is already sounding at its start: the loop point is seamless.
template <typename Effect>
Stereo processLooped(Effect& effect, const std::vector<float>& input) {
    Stereo out(input.size());
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < input.size(); ++i) {
            float l, r;
            effect.process(input[i], l, r);
            if (pass == 1) {
                out.left[i] = l;
                out.right[i] = r;
            }
        }
    return out;
}

// Same for a one-shot sound: a plain single pass over the input.
template <typename Effect>
Stereo processOnce(Effect& effect, const std::vector<float>& input) {
    Stereo out(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) effect.process(input[i], out.left[i], out.right[i]);
    return out;
}

} // namespace audiogen
