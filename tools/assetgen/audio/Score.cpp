/*
 * Translates compact text into timed notes on a score's tracks. Chord symbols are parsed into one
 * chord per bar, and the pad, bass, arpeggio, stab and harmony writers look up that table, so
 * chords must be set before those are called. Melody, drums and single hits need no chords. The
 * writers append to the track they are given, with times in beats and four beats to a bar.
 * Malformed note letters, chord symbols and melody tokens throw.
 */
#include "Score.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace audiogen {

namespace {

// Semitones above C. Only capital letters are accepted.
int pitchClassOfLetter(char letter) {
    switch (letter) {
    case 'C': return 0;
    case 'D': return 2;
    case 'E': return 4;
    case 'F': return 5;
    case 'G': return 7;
    case 'A': return 9;
    case 'B': return 11;
    default: throw std::runtime_error(std::string("bad note letter ") + letter);
    }
}

// Reads a root letter and an optional accidental from text at pos.
int readPitchClass(const std::string& text, std::size_t& pos) {
    // at() throws when the text has ended. pos is left just past the accidental, so the caller can
    // read the octave or chord quality from there.
    int pc = pitchClassOfLetter(text.at(pos++));
    if (pos < text.size() && text[pos] == '#') {
        ++pc;
        ++pos;
    } else if (pos < text.size() && text[pos] == 'b') {
        --pc;
        ++pos;
    }
    // Wraps accidentals that leave the octave: Cb gives -1 and becomes 11, B# gives 12 and becomes
    // 0.
    return (pc + 12) % 12;
}

// The lowest pitch of this pitch class at or above floor.
int atOrAbove(int pitchClass, int floor) { return floor + ((pitchClass - floor % 12) + 24) % 12; }

// Keeps the order of the intervals, root first, but folds them into 0..11, so the values need not
// rise.
std::vector<int> chordPitchClasses(const Chord& chord) {
    std::vector<int> pcs;
    for (int interval : chord.intervals) pcs.push_back((chord.root + interval) % 12);
    return pcs;
}

// Any other character counts as a rest; callers skip steps of velocity 0.
float stepVelocity(char c) {
    switch (c) {
    case 'x': return 1.0f;
    case 'o': return 0.6f;
    case 'g': return 0.3f;
    default: return 0.0f;
    }
}

} // namespace

int parseNoteName(const std::string& name) {
    std::size_t pos = 0;
    const int pc = readPitchClass(name, pos);
    const int octave = std::stoi(name.substr(pos));
    // B#/Cb cross the octave line: take the letter's octave as written.
    int base = pitchClassOfLetter(name[0]);
    // Undoes the wrap made by readPitchClass. For B#3, pc 0 less base 11 is -11, corrected to +1,
    // giving 48 + 11 + 1 = 60; Cb4 gives 60 - 1 = 59.
    int offset = pc - base;
    if (offset > 6) offset -= 12;
    if (offset < -6) offset += 12;
    return 12 * (octave + 1) + base + offset;
}

Chord parseChord(const std::string& symbol) {
    Chord chord;
    std::size_t pos = 0;
    chord.root = readPitchClass(symbol, pos);
    const std::string quality = symbol.substr(pos);
    if (quality.empty()) chord.intervals = {0, 4, 7};
    else if (quality == "m") chord.intervals = {0, 3, 7};
    else if (quality == "7") chord.intervals = {0, 4, 7, 10};
    else if (quality == "m7") chord.intervals = {0, 3, 7, 10};
    else if (quality == "maj7") chord.intervals = {0, 4, 7, 11};
    else if (quality == "sus2") chord.intervals = {0, 2, 7};
    else if (quality == "sus4") chord.intervals = {0, 5, 7};
    else if (quality == "5") chord.intervals = {0, 7};
    else throw std::runtime_error("bad chord " + symbol);
    return chord;
}

Track& Score::add(Voice voice, float gain, float pan, float reverbSend, float delaySend, bool ducked) {
    Track track;
    track.voice = voice;
    track.gain = gain;
    track.pan = pan;
    track.reverbSend = reverbSend;
    track.delaySend = delaySend;
    track.ducked = ducked;
    tracks.push_back(track);
    return tracks.back();
}

void Score::setChords(int fromBar, const std::vector<std::string>& symbols) {
    // Grows the table to one entry per bar. Bars not yet set hold a chord with no intervals, which
    // yields no pad or stab notes; a chord past the table's end throws.
    if (chordOfBar.size() < static_cast<std::size_t>(bars)) chordOfBar.resize(bars);
    for (std::size_t i = 0; i < symbols.size(); ++i) chordOfBar.at(fromBar + i) = parseChord(symbols[i]);
}

// The last repeat is trimmed to fit: four symbols over bars 0 to 6 fill 0..3, then use the first
// two. symbols must not be empty, or bar would never advance.
void Score::setChordsRepeated(int fromBar, int toBar, const std::vector<std::string>& symbols) {
    for (int bar = fromBar; bar < toBar; bar += static_cast<int>(symbols.size()))
        setChords(bar, std::vector<std::string>(symbols.begin(),
                                                symbols.begin() + std::min<int>(symbols.size(), toBar - bar)));
}

void Score::pad(Track& track, int fromBar, int toBar, float velocity, int octaveShift) {
    // Indices are kept rather than pointers because appending notes may move the vector's storage.
    std::vector<std::size_t> held; // notes of the chord still sounding, to extend
    for (int bar = fromBar; bar < toBar; ++bar) {
        const Chord& chord = chordOfBar.at(bar);
        // An unchanged chord is held rather than struck again, so two bars of Am become one set of
        // notes 8 beats long.
        if (bar > fromBar && chordPitchClasses(chord) == chordPitchClasses(chordOfBar.at(bar - 1))) {
            for (std::size_t index : held) track.notes[index].length += 4.0;
            continue;
        }
        held.clear();
        for (int pc : chordPitchClasses(chord)) {
            held.push_back(track.notes.size());
            // Each tone takes its first pitch from 55 up, so the chord stays within 55..66 before
            // the octave shift. E, class 4, lands on 64.
            track.notes.push_back({bar * 4.0, 4.0, static_cast<double>(atOrAbove(pc, 55) + 12 * octaveShift), velocity});
        }
    }
}

void Score::bassLine(Track& track, int fromBar, int toBar, const char* pattern, float velocity) {
    const std::string steps(pattern);
    if (steps.size() != 16) throw std::runtime_error("bass pattern needs 16 steps");
    for (int bar = fromBar; bar < toBar; ++bar) {
        const Chord& chord = chordOfBar.at(bar);
        // Puts the root in 33..44, whatever the chord.
        const int root = atOrAbove(chord.root, 33);
        for (int s = 0; s < 16; ++s) {
            int pitch;
            switch (steps[s]) {
            case 'R': pitch = root; break;
            case 'O': pitch = root + 12; break;
            case 'F': pitch = root + 7; break;
            // The chord's second tone, whatever it is: 3 semitones up in a minor chord, 5 in sus4,
            // 7 in a "5" chord.
            case 'T': pitch = root + chord.intervals.at(1); break;
            // Continues the step loop, so rests and the '-' steps already counted into a note add
            // nothing.
            default: continue;
            }
            // Counts the following '-' steps up to the bar's end; a hold never crosses the bar
            // line. "R--" is 3 steps, 0.75 beats, shortened to 0.6375 so that notes separate.
            int length = 1;
            while (s + length < 16 && steps[s + length] == '-') ++length;
            track.notes.push_back({bar * 4.0 + s * 0.25, length * 0.25 * 0.85, static_cast<double>(pitch), velocity});
        }
    }
}

void Score::arpeggio(Track& track, int fromBar, int toBar, const char* pattern, double stepBeats, float velocity,
                     int octaveShift) {
    const std::string steps(pattern);
    const double endBeat = toBar * 4.0;
    std::size_t s = 0;
    // The small margin stops rounding in the running sum from adding a step at the end. s counts
    // rests too and runs on across bar lines, so a pattern need not fit a bar.
    for (double beat = fromBar * 4.0; beat < endBeat - 1e-9; beat += stepBeats, ++s) {
        const char c = steps[s % steps.size()];
        if (!std::isdigit(static_cast<unsigned char>(c))) continue;
        std::vector<int> tones;
        for (int pc : chordPitchClasses(chordOfBar.at(static_cast<int>(beat / 4.0)))) tones.push_back(atOrAbove(pc, 64));
        // Placing each tone above 64 can change their order: Am gives 69, 72, 64, sorted to 64,
        // 69, 72 so that digits climb.
        std::sort(tones.begin(), tones.end());
        const int index = c - '0';
        // Digits beyond the chord go up by octaves: with those three tones, 4 picks 69 and adds
        // 12, giving 81. The bar needs a chord with tones, since their count is the divisor.
        const int pitch = tones[index % tones.size()] + 12 * (index / static_cast<int>(tones.size()) + octaveShift);
        track.notes.push_back({beat, stepBeats * 0.9, static_cast<double>(pitch), velocity});
    }
}

void Score::stabs(Track& track, int fromBar, int toBar, const char* pattern, float velocity) {
    const std::string steps(pattern);
    for (int bar = fromBar; bar < toBar; ++bar)
        for (int s = 0; s < 16; ++s) {
            // Every bar reads 16 steps, so a shorter pattern throws and later characters are
            // ignored.
            const float v = stepVelocity(steps.at(s));
            if (v <= 0) continue;
            for (int pc : chordPitchClasses(chordOfBar.at(bar)))
                track.notes.push_back({bar * 4.0 + s * 0.25, 0.2, static_cast<double>(atOrAbove(pc, 60)), v * velocity});
        }
}

void Score::melody(Track& track, int fromBar, const char* text, int transpose, float velocity) {
    std::string written(text);
    std::replace(written.begin(), written.end(), '|', ' ');
    std::istringstream in(written);
    std::string token;
    // Counted in sixteenths, 16 to a bar, so that positions stay exact integers.
    int position = fromBar * 16;
    while (in >> token) {
        const std::size_t slash = token.find('/');
        if (slash == std::string::npos) throw std::runtime_error("bad melody token " + token);
        const int length = std::stoi(token.substr(slash + 1));
        const std::string name = token.substr(0, slash);
        // Notes on the beat lean a little harder, as a player phrases a line.
        const float accent = position % 4 == 0 ? 1.0f : 0.86f;
        // A rest adds no note but still moves position on. "A4/4" on a beat gives pitch 69 for
        // 0.92 of a beat.
        if (name != "r")
            track.notes.push_back({position * 0.25, length * 0.25 * 0.92,
                                   static_cast<double>(parseNoteName(name) + transpose), velocity * accent});
        position += length;
    }
}

void Score::harmony(Track& track, int fromBar, const char* text, const std::vector<int>& scale, int transpose,
                    float velocity) {
    // The melody is written to a scratch track, so only the lower voice reaches the caller's
    // track, with the melody's timing and accents.
    Track line;
    melody(line, fromBar, text, transpose, velocity);
    for (Note note : line.notes) {
        const int pitch = static_cast<int>(note.pitch);
        const std::vector<int> chord = chordPitchClasses(chordOfBar.at(static_cast<int>(note.beat / 4.0)));
        auto inChord = [&chord](int p) { return std::find(chord.begin(), chord.end(), p % 12) != chord.end(); };
        int below = 0;
        if (inChord(pitch)) {
            // A chord tone is doubled by the next chord tone under it, so the pair never rubs.
            for (int step = 3; step <= 9 && !below; ++step)
                if (inChord(pitch - step)) below = step;
        }
        // Also reached when a chord tone found no partner 3 to 9 semitones down. Over Am, an A
        // finds E at step 5 and skips this.
        if (!below) {
            // A passing note moves in parallel a diatonic third lower.
            below = 4;
            const auto found = std::find(scale.begin(), scale.end(), pitch % 12);
            if (found != scale.end()) {
                const std::size_t index = static_cast<std::size_t>(found - scale.begin());
                // Two scale places down, wrapping round the list, so scale must be in rising order
                // round the octave. In A minor, B (11) goes to G (7), 4 lower; C to A is -9,
                // wrapped to 3. Pitches outside the scale keep 4.
                below = (pitch % 12 - scale[(index + scale.size() - 2) % scale.size()] + 12) % 12;
            }
        }
        note.pitch -= below;
        track.notes.push_back(note);
    }
}

void Score::drums(Track& track, int fromBar, int toBar, const char* pattern, double pitch) {
    const std::string steps(pattern);
    if (steps.size() != 16 && steps.size() != 32) throw std::runtime_error("drum pattern needs 16 or 32 steps");
    for (int bar = fromBar; bar < toBar; ++bar)
        for (int s = 0; s < 16; ++s) {
            // Steps count from fromBar, so a 32-step pattern starts with its first half there,
            // whether the bar is odd or even.
            const float v = stepVelocity(steps[((bar - fromBar) * 16 + s) % steps.size()]);
            if (v > 0) track.notes.push_back({bar * 4.0 + s * 0.25, 0.25, pitch, v});
        }
}

// Places one note by hand; beat counts from 0 at the start of the bar and may be fractional.
void Score::hit(Track& track, int bar, double beat, double lengthBeats, float velocity, double pitch) {
    track.notes.push_back({bar * 4.0 + beat, lengthBeats, pitch, velocity});
}

std::size_t Score::loopFrames() const {
    // Rounds to the nearest frame: 8 bars at 120 bpm are 16 s, or 705600 frames.
    return static_cast<std::size_t>(bars * 4.0 * secondsPerBeat() * sampleRate + 0.5);
}

} // namespace audiogen
