#pragma once
// A song as the generator composes it: a tempo, a length in bars, and tracks of notes for the
// synthesiser's voices. The helpers write chords, bass lines, arpeggios, melodies and drum
// patterns from short text so the songs read like lead sheets.
#include "Dsp.h"

#include <deque>
#include <string>
#include <vector>

namespace audiogen {

enum class Voice { Pad, Bass, Arp, Lead, Stab, Kick, Snare, Hat, OpenHat, Crash, Riser, Tom };

struct Note {
    double beat;   // start, in beats from the loop start
    double length; // in beats
    double pitch;  // MIDI note number
    float velocity;
};

struct Track {
    Voice voice;
    float gain = 1.0f;
    float pan = 0.0f;        // -1 left .. 1 right
    float reverbSend = 0.0f;
    float delaySend = 0.0f;
    bool ducked = false;     // pumps against the kick
    double brightness = 1.0; // scales the voice's filter cutoff
    std::vector<Note> notes;
};

// A chord by its symbol: root letter, optional # or b, then "" (major), "m", "7", "m7",
// "maj7", "sus2", "sus4" or "5". Tones are pitch classes above C.
struct Chord {
    int root = 0;
    std::vector<int> intervals;
};
Chord parseChord(const std::string& symbol);

// "A4", "C#5", "Bb3" -> MIDI number.
int parseNoteName(const std::string& name);

class Score {
public:
    Score(double beatsPerMinute, int barCount) : bpm(beatsPerMinute), bars(barCount) {}

    double bpm;
    int bars;
    std::deque<Track> tracks; // a deque: the references add() hands out stay valid
    std::vector<Chord> chordOfBar; // one chord per bar
    double delayBeats = 0.75;      // the echo time: a dotted eighth
    double reverbRoom = 0.8;
    float reverbLevel = 1.0f;
    float delayLevel = 1.0f;
    float duckDepth = 0.5f;

    Track& add(Voice voice, float gain, float pan = 0.0f, float reverbSend = 0.0f, float delaySend = 0.0f,
               bool ducked = false);

    // Bars from..from+symbols.size()-1 get these chords.
    void setChords(int fromBar, const std::vector<std::string>& symbols);
    void setChordsRepeated(int fromBar, int toBar, const std::vector<std::string>& symbols);

    // Whole-bar chords voiced close around G3..G4, moving by the nearest inversion.
    void pad(Track& track, int fromBar, int toBar, float velocity = 1.0f, int octaveShift = 0);
    // Bass line: 16 steps a bar; 'R' root, 'O' octave up, 'F' fifth, 'T' third, '-' holds the
    // previous note, '.' rest.
    void bassLine(Track& track, int fromBar, int toBar, const char* pattern, float velocity = 1.0f);
    // Arpeggio: digits index the chord's tones spread upward over octaves from E4 (0 the lowest);
    // each step lasts stepBeats; '.' rests.
    void arpeggio(Track& track, int fromBar, int toBar, const char* pattern, double stepBeats, float velocity = 1.0f,
                  int octaveShift = 0);
    // Offbeat or rhythmic chord stabs: 16 steps a bar, 'x' full, 'o' soft.
    void stabs(Track& track, int fromBar, int toBar, const char* pattern, float velocity = 1.0f);
    // Melody text: "A4/4 C5/2 r/2 ..." with lengths in sixteenths; '|' separators are ignored.
    void melody(Track& track, int fromBar, const char* text, int transpose = 0, float velocity = 1.0f);
    // A second voice under the melody: chord tones take the next chord tone below, passing
    // notes a diatonic third below in the given scale (pitch classes).
    void harmony(Track& track, int fromBar, const char* text, const std::vector<int>& scale, int transpose = 0,
                 float velocity = 0.7f);
    // Drums: 16 steps a bar, 'x' full, 'o' soft, 'g' ghost, '.' none; the pattern repeats
    // every bar (or every two bars when 32 steps are given).
    void drums(Track& track, int fromBar, int toBar, const char* pattern, double pitch = 60.0);
    void hit(Track& track, int bar, double beat, double lengthBeats, float velocity = 1.0f, double pitch = 60.0);

    double secondsPerBeat() const { return 60.0 / bpm; }
    std::size_t loopFrames() const;
};

// Renders the whole score as a seamless loop: notes and effect tails that run past the end
// come round to the start.
Stereo renderLoop(const Score& score);
// Renders the score once, with tailSeconds after its last bar for notes and echoes to ring out.
Stereo renderOnce(const Score& score, double tailSeconds);

// Peak-normalises to the given level after a gentle saturation that tames stray peaks.
void master(Stereo& audio, float peak, float drive);

} // namespace audiogen
