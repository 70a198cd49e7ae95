/*
 * Turns a score into finished stereo audio. Notes are rendered one at a time and summed into dry
 * and ducked buses plus two mono sends; a gain curve built from the kick notes then lowers the
 * ducked bus while the sends run through reverb and echo. The same core serves looped and one-shot
 * output, with a flag choosing whether sound past the end wraps or is dropped. Mastering is a
 * separate step on the finished buffer.
 */
#include "Score.h"
#include "Voices.h"

#include <algorithm>
#include <cmath>

namespace audiogen {

namespace {

// Where everything meets before the room and the echo: dry sound, the part that pumps against
// the kick, and the mono sends to the effects.
struct Buses {
    explicit Buses(std::size_t frames) : dry(frames), ducked(frames), reverbSend(frames, 0.0f), delaySend(frames, 0.0f) {}
    Stereo dry, ducked;
    std::vector<float> reverbSend, delaySend;
};

// Mixes every note of every track into the buses; with wrap set, sound past the end comes
// round to the start.
Buses mixNotes(const Score& score, std::size_t frames, bool wrap) {
    Buses buses(frames);
    const double spb = score.secondsPerBeat();
    std::uint32_t trackIndex = 0;
    for (const Track& track : score.tracks) {
        ++trackIndex;
        // Equal-power panning: pan -1..1 maps to an angle of 0 to a quarter turn. The factor
        // sqrt(2) makes a centred track 1.0 on both sides, and a hard-panned one about 1.41 on one
        // side and 0 on the other.
        const double angle = (std::clamp(track.pan, -1.0f, 1.0f) + 1.0) * pi / 4.0;
        const float gainLeft = static_cast<float>(std::cos(angle) * std::sqrt(2.0)) * track.gain;
        const float gainRight = static_cast<float>(std::sin(angle) * std::sqrt(2.0)) * track.gain;
        Stereo& target = track.ducked ? buses.ducked : buses.dry;
        std::uint32_t noteIndex = 0;
        for (const Note& note : track.notes) {
            // The last argument differs between notes, as long as a track has fewer than 100003,
            // and is the same on each run.
            const Stereo voice = renderNote(track, note, spb, trackIndex * 100003u + noteIndex++);
            // Adding 0.5 rounds to the nearest frame: beat 1 at 120 bpm starts at 22050. duckCurve
            // uses the same formula, so dips line up with their kicks.
            const auto start = static_cast<std::size_t>(note.beat * spb * sampleRate + 0.5);
            for (std::size_t i = 0; i < voice.frames(); ++i) {
                std::size_t at = start + i;
                if (at >= frames) {
                    if (!wrap) break;
                    // With 1000 frames, position 1005 lands on 5. The modulo also copes with a
                    // voice longer than the whole loop.
                    at %= frames;
                }
                const float l = voice.left[i] * gainLeft, r = voice.right[i] * gainRight;
                target.left[at] += l;
                target.right[at] += r;
                // Sends are taken after pan and track gain, so turning a track down also lowers
                // its reverb and echo.
                buses.reverbSend[at] += (l + r) * 0.5f * track.reverbSend;
                buses.delaySend[at] += (l + r) * 0.5f * track.delaySend;
            }
        }
    }
    return buses;
}

// The pumping of sidechained synthwave: each kick pulls the ducked bus down, which then
// swells back.
std::vector<float> duckCurve(const Score& score, std::size_t frames, bool wrap) {
    // A gain of 1 leaves the ducked bus untouched; kicks can only lower it.
    std::vector<float> gain(frames, 1.0f);
    const double spb = score.secondsPerBeat();
    const auto length = static_cast<std::size_t>(0.35 * sampleRate);
    for (const Track& track : score.tracks) {
        if (track.voice != Voice::Kick) continue;
        for (const Note& note : track.notes) {
            const auto start = static_cast<std::size_t>(note.beat * spb * sampleRate + 0.5);
            for (std::size_t i = 0; i < length; ++i) {
                std::size_t at = start + i;
                if (at >= frames) {
                    if (!wrap) break;
                    at %= frames;
                }
                const double t = static_cast<double>(i) / sampleRate;
                // Drops within 5 ms, then recovers with a 0.1 s time constant; about 3% of the dip
                // is left when the 0.35 s window ends.
                const double shape = t < 0.005 ? t / 0.005 : std::exp(-(t - 0.005) / 0.1);
                // The minimum keeps overlapping kicks from adding up. At depth 0.5 and velocity 1
                // the gain bottoms out at 0.5.
                gain[at] = std::min(gain[at], static_cast<float>(1.0 - score.duckDepth * note.velocity * shape));
            }
        }
    }
    return gain;
}

Stereo render(const Score& score, std::size_t frames, bool loop) {
    Buses buses = mixNotes(score, frames, loop);
    const std::vector<float> duck = duckCurve(score, frames, loop);
    Reverb reverb(score.reverbRoom, 0.35);
    PingPongDelay delay(static_cast<std::size_t>(score.delayBeats * score.secondsPerBeat() * sampleRate), 0.4f, 3800.0);
    const Stereo room = loop ? processLooped(reverb, buses.reverbSend) : processOnce(reverb, buses.reverbSend);
    const Stereo echo = loop ? processLooped(delay, buses.delaySend) : processOnce(delay, buses.delaySend);
    Stereo out(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        // Room and echo are added outside the duck gain, so they keep ringing through a kick even
        // when they come from a ducked track.
        out.left[i] = buses.dry.left[i] + buses.ducked.left[i] * duck[i] + room.left[i] * 3.0f * score.reverbLevel +
                      echo.left[i] * 1.5f * score.delayLevel;
        out.right[i] = buses.dry.right[i] + buses.ducked.right[i] * duck[i] +
                       room.right[i] * 3.0f * score.reverbLevel + echo.right[i] * 1.5f * score.delayLevel;
    }
    return out;
}

} // namespace

Stereo renderLoop(const Score& score) { return render(score, score.loopFrames(), true); }

Stereo renderOnce(const Score& score, double tailSeconds) {
    Stereo out = render(score, score.loopFrames() + static_cast<std::size_t>(tailSeconds * sampleRate), false);
    // Whatever still rings at the very end fades rather than stops.
    const std::size_t fade = std::min(out.frames(), static_cast<std::size_t>(0.4 * sampleRate));
    for (std::size_t i = 0; i < fade; ++i) {
        // A half-cosine running backwards: gain 0 on the last frame, 0.5 midway through the fade.
        const float gain = static_cast<float>(0.5 - 0.5 * std::cos(pi * static_cast<double>(i) / fade));
        out.left[out.frames() - 1 - i] *= gain;
        out.right[out.frames() - 1 - i] *= gain;
    }
    return out;
}

// Both channels share one gain, which keeps the stereo balance. drive must be above zero because
// its tanh is a divisor.
void master(Stereo& audio, float peak, float drive) {
    auto loudest = [&audio] {
        float p = 0.0f;
        for (std::size_t i = 0; i < audio.frames(); ++i)
            p = std::max({p, std::abs(audio.left[i]), std::abs(audio.right[i])});
        return p;
    };
    const float before = loudest();
    if (before <= 0.0f) return;
    const float norm = std::tanh(drive);
    for (std::size_t i = 0; i < audio.frames(); ++i) {
        // Dividing by before puts the loudest sample at 1, and norm brings it back to 1 after the
        // tanh. Quieter samples gain level: at drive 2, half the peak becomes about 0.79.
        audio.left[i] = std::tanh(drive * audio.left[i] / before) / norm;
        audio.right[i] = std::tanh(drive * audio.right[i] / before) / norm;
    }
    const float scale = peak / loudest();
    for (std::size_t i = 0; i < audio.frames(); ++i) {
        audio.left[i] *= scale;
        audio.right[i] *= scale;
    }
}

} // namespace audiogen
