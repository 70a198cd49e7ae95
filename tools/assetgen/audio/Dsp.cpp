/*
 * Sound building blocks that work one sample per call and keep their state in the object.
 * Oscillators compute a value from the current phase and then advance it, smoothing jumps with
 * polyBlep. The filter updates two stored values per sample and yields three outputs at once.
 * Reverb and delay run on ring buffers in which the slot being read is the oldest and is
 * overwritten in the same call.
 */
#include "Dsp.h"

#include <algorithm>

namespace audiogen {

namespace {

// Corrects the jump of a naive waveform over the sample where it happens.
double polyBlep(double t, double dt) {
    // t is the phase since the jump and dt the phase step of one sample; only the samples next to
    // the jump are changed. With dt = 0.01, t = 0.005 gives -0.25 and t = 0.995 gives 0.25.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

} // namespace

float Oscillator::saw(double frequency) {
    const double dt = frequency / sampleRate;
    // The saw falls at the wrap, so the correction is subtracted: at phase 0 the naive -1 becomes
    // 0, the middle of the jump.
    const double value = 2.0 * phase - 1.0 - polyBlep(phase, dt);
    advance(dt);
    return static_cast<float>(value);
}

float Oscillator::square(double frequency, double pulseWidth) {
    const double dt = frequency / sampleRate;
    double value = phase < pulseWidth ? 1.0 : -1.0;
    value += polyBlep(phase, dt);
    // The phase measured from the falling edge, wrapped into 0 to 1: with a pulse width of 0.25,
    // phase 0.3 gives 0.05.
    double shifted = phase + 1.0 - pulseWidth;
    shifted -= std::floor(shifted);
    value -= polyBlep(shifted, dt);
    advance(dt);
    return static_cast<float>(value);
}

float Oscillator::triangle(double frequency) {
    // A leaky integral of the band-limited square.
    const double dt = frequency / sampleRate;
    const float sq = square(frequency);
    // Half a cycle at +1 adds 4 * 0.5 = 2, the full swing from -1 to 1, at any frequency. The
    // small leak lets a constant offset die away. The phase is not advanced here because square
    // has already done so.
    triangleState = static_cast<float>(dt * 4.0 * sq + (1.0 - 0.0005) * triangleState);
    return triangleState;
}

float Oscillator::sine(double frequency) {
    const double value = std::sin(2.0 * pi * phase);
    advance(frequency / sampleRate);
    return static_cast<float>(value);
}

// The release starts from the level reached when the gate ends, even in mid-attack, so there is no
// step: with an attack of 0.1 and a gate of 0.05 it falls from 0.5. An attack of 0 skips the
// division.
double Adsr::level(double t, double gate) const {
    auto held = [this](double time) {
        if (time < attack) return time / attack;
        return sustain + (1.0 - sustain) * std::exp(-(time - attack) / decay);
    };
    if (t < 0) return 0.0;
    if (t < gate) return held(t);
    return held(gate) * std::exp(-(t - gate) / release);
}

void Svf::set(double cutoff, double resonanceQ) {
    // The tangent grows without limit towards half the sample rate, so the cutoff is held below
    // that.
    cutoff = std::clamp(cutoff, 10.0, sampleRate * 0.45);
    const double g = std::tan(pi * cutoff / sampleRate);
    k = static_cast<float>(1.0 / resonanceQ);
    a1 = static_cast<float>(1.0 / (1.0 + g * (g + k)));
    a2 = static_cast<float>(g * a1);
    a3 = static_cast<float>(g * a2);
}

// Each call moves the filter on by one sample. The three output methods all call it, so use just
// one of them per sample.
void Svf::tick(float x) {
    const float v3 = x - ic2;
    const float v1 = a1 * ic1 + a2 * v3;
    const float v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2.0f * v1 - ic1;
    ic2 = 2.0f * v2 - ic2;
    low = v2;
    band = v1;
    high = x - k * v1 - v2;
}

float Svf::lowpass(float x) {
    tick(x);
    return low;
}
float Svf::bandpass(float x) {
    tick(x);
    return band;
}
float Svf::highpass(float x) {
    tick(x);
    return high;
}

// A room size from 0 to 1 gives a feedback of 0.7 to 0.98; it must stay below 1 for the tail to
// die out.
Reverb::Reverb(double roomSize, double damping)
    : feedback(static_cast<float>(0.7 + 0.28 * roomSize)), damp(static_cast<float>(damping)) {
    static const int combLengths[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int allpassLengths[] = {556, 441, 341, 225};
    const int spread[2] = {0, 23};
    for (int side = 0; side < 2; ++side) {
        // The right side's buffers are 23 samples longer, so one mono input gives two different
        // tails.
        for (int length : combLengths) combs[side].push_back({std::vector<float>(length + spread[side], 0.0f)});
        for (int length : allpassLengths)
            allpasses[side].push_back({std::vector<float>(length + spread[side], 0.0f)});
    }
}

void Reverb::process(float input, float& outLeft, float& outRight) {
    float out[2];
    const float scaled = input * 0.015f;
    for (int side = 0; side < 2; ++side) {
        float sum = 0.0f;
        for (auto& comb : combs[side]) {
            const float y = comb.buffer[comb.index];
            // A one-pole lowpass inside the loop: higher damping makes the treble fade faster with
            // each round.
            comb.store = y * (1.0f - damp) + comb.store * damp;
            comb.buffer[comb.index] = scaled + comb.store * feedback;
            if (++comb.index == comb.buffer.size()) comb.index = 0;
            sum += y;
        }
        for (auto& allpass : allpasses[side]) {
            const float buffered = allpass.buffer[allpass.index];
            allpass.buffer[allpass.index] = sum + buffered * 0.5f;
            sum = buffered - sum;
            if (++allpass.index == allpass.buffer.size()) allpass.index = 0;
        }
        out[side] = sum;
    }
    outLeft = out[0];
    outRight = out[1];
}

// delayFrames must be at least 1, since process reads a slot before it checks for the wrap.
PingPongDelay::PingPongDelay(std::size_t delayFrames, float feedbackAmount, double toneCutoff)
    : left(delayFrames, 0.0f), right(delayFrames, 0.0f), feedback(feedbackAmount) {
    toneLeft.set(toneCutoff);
    toneRight.set(toneCutoff);
}

void PingPongDelay::process(float input, float& outLeft, float& outRight) {
    // Both sides are read before either is written, so each gets the other's old sample. An input
    // is heard on the left after one delay, and on the right after two, scaled by the feedback.
    const float l = left[index], r = right[index];
    // The input enters on the left; each echo crosses to the other side.
    left[index] = input + toneLeft.process(r) * feedback;
    right[index] = toneRight.process(l) * feedback;
    if (++index == left.size()) index = 0;
    outLeft = l;
    outRight = r;
}

} // namespace audiogen
