/*
 * Composes four pieces as Score objects; turning them into sound is left to the renderer. Each
 * function fixes tempo and length, sets the mix values, lays out chords by bar, then adds tracks
 * and fills them from patterns or note strings. Bars count from zero and ranges are half-open, so
 * a section over 4 to 12 meets one over 12 to 20 without overlap. Each track is filled before the
 * next is added, so no reference returned by add is used after a later add.
 */
#include "Songs.h"

namespace audiogen {

namespace {

// Scales are pitch classes in semitones above C, listed upward from the tonic: 9 is A, 11 is B,
// then 0 wraps round to C. The harmony calls take them.
const std::vector<int> aMinor = {9, 11, 0, 2, 4, 5, 7};
const std::vector<int> eMinor = {4, 6, 7, 9, 11, 0, 2};
const std::vector<int> dMinor = {2, 4, 5, 7, 9, 10, 0};

} // namespace

// A minor, 96 beats a minute, 28 bars (70 s): a drifting intro, the theme, a lifted middle
// that borrows E major for its turnaround, the theme again in thirds, and a thinning out that
// swells back into the intro.
Score menuSong() {
    Score s(96.0, 28);
    s.reverbRoom = 0.88;
    s.reverbLevel = 0.7f;
    s.duckDepth = 0.45f;
    // Each chord name covers one bar. Three passes of four fill bars 0 to 12, the eight single
    // chords reach bar 20, and two more passes end at bar 28, the score's length.
    s.setChordsRepeated(0, 12, {"Am", "F", "C", "G"});
    s.setChords(12, {"Dm", "Am", "F", "G", "Dm", "Am", "Bb", "E"});
    s.setChordsRepeated(20, 28, {"Am", "F", "C", "G"});

    Track& pad = s.add(Voice::Pad, 1.0f, 0.0f, 0.5f, 0.0f, true);
    s.pad(pad, 0, 28, 0.9f);
    Track& padLow = s.add(Voice::Pad, 0.6f, 0.0f, 0.3f, 0.0f, true);
    // The pitched voices multiply their filter cutoff by brightness, so 0.6 makes this layer
    // duller than the main pad.
    padLow.brightness = 0.6;
    s.pad(padLow, 12, 20, 0.8f, -1);

    Track& arp = s.add(Voice::Arp, 0.8f, 0.35f, 0.35f, 0.45f, true);
    arp.brightness = 0.8;
    // Sixteen characters at 0.25 beat make 4 beats, so the figure is as long as one chord.
    s.arpeggio(arp, 0, 28, "0.2.1.3.4.2.3.1.", 0.25, 0.8f);
    Track& sparkle = s.add(Voice::Arp, 0.45f, -0.5f, 0.6f, 0.6f, false);
    sparkle.brightness = 1.3;
    s.arpeggio(sparkle, 12, 20, "5...4...6...3...", 0.25, 0.7f);

    Track& bass = s.add(Voice::Bass, 0.9f, 0.0f, 0.0f, 0.0f, true);
    bass.brightness = 0.8;
    // The five bass ranges meet without a gap from bar 0 to 28; move one boundary and its
    // neighbour has to move too.
    s.bassLine(bass, 0, 4, "R---------------", 0.6f);
    s.bassLine(bass, 4, 12, "R.R.R.R.R.R.R.O.", 0.9f);
    s.bassLine(bass, 12, 20, "R.R.R.R.O.O.R.R.", 0.9f);
    s.bassLine(bass, 20, 26, "R.R.R.R.R.R.R.O.", 0.9f);
    s.bassLine(bass, 26, 28, "R-------R-------", 0.7f);

    Track& kick = s.add(Voice::Kick, 1.0f);
    // A drum string is one bar of sixteen quarter-beat steps, so the x at index 8 falls on beat 2,
    // counting from zero.
    s.drums(kick, 4, 26, "x.......x.......");
    s.drums(kick, 26, 28, "x...............");
    Track& snare = s.add(Voice::Snare, 0.9f, 0.05f, 0.7f);
    s.drums(snare, 4, 11, "....x.......x...");
    // Bar 11 has its own string with extra hits at steps 14 and 15. The plain pattern stops at 11
    // and resumes at 12, so the two are not layered.
    s.drums(snare, 11, 12, "....x.......x.xx");
    s.drums(snare, 12, 19, "....x.......x...");
    s.drums(snare, 19, 20, "....x.......xxxx");
    s.drums(snare, 20, 26, "....x.......x...");
    Track& hat = s.add(Voice::Hat, 0.9f, -0.3f, 0.1f);
    s.drums(hat, 4, 28, "..x...x...x...x.");
    Track& openHat = s.add(Voice::OpenHat, 0.7f, 0.3f, 0.2f);
    s.drums(openHat, 12, 20, "......x.......x.");
    Track& crash = s.add(Voice::Crash, 0.9f, 0.2f, 0.4f);
    for (int bar : {4, 12, 20}) s.hit(crash, bar, 0, 4);
    Track& tom = s.add(Voice::Tom, 0.8f, -0.2f, 0.4f);
    // Beats 3.0 and 3.5 are steps 12 and 14, which puts both toms on hits of the snare fill. The
    // pitch drops from 50 to 45, about 147 Hz to 110 Hz.
    s.hit(tom, 11, 3.0, 0.25, 0.9f, 50);
    s.hit(tom, 11, 3.5, 0.25, 0.9f, 45);
    Track& riser = s.add(Voice::Riser, 0.8f, 0.0f, 0.5f);
    // A riser is loudest at the end of its length, so its start is counted back from the target: 4
    // beats from bar 3 lead to bar 4, and 8 beats from bar 18 lead to bar 20.
    s.hit(riser, 3, 0, 4, 0.8f);
    s.hit(riser, 18, 0, 8, 0.6f);
    // The thinned-out close swells back up, so the loop comes round into the intro at its level.
    s.hit(riser, 27, 0, 4, 1.0f);

    // The number after the slash is a length in quarter-beat steps, and each bar adds up to 16, as
    // in 4 + 4 + 6 + 2. The adjacent literals join into one string of eight bars, which fits 4 to
    // 12 and 20 to 28 exactly.
    const char* theme = "A4/4 C5/4 E5/6 D5/2 | C5/4 A4/4 F5/8 | E5/4 G5/4 E5/4 D5/4 | D5/8 B4/4 G4/4 |"
                        "A4/4 C5/4 E5/6 G5/2 | A5/8 G5/4 F5/4 | E5/4 G5/2 E5/2 C5/4 D5/4 | D5/12 r/4";
    const char* middle = "F5/8 E5/4 D5/4 | E5/8 C5/4 A4/4 | C5/4 F5/4 A5/8 | G5/8 F5/4 D5/4 |"
                         "F5/8 A5/4 F5/4 | E5/12 C5/4 | D5/4 F5/4 Bb5/8 | G#5/12 r/4";
    Track& lead = s.add(Voice::Lead, 1.0f, 0.0f, 0.45f, 0.35f);
    s.melody(lead, 4, theme);
    s.melody(lead, 12, middle);
    s.melody(lead, 20, theme);
    Track& second = s.add(Voice::Lead, 0.6f, -0.35f, 0.5f, 0.3f);
    second.brightness = 0.7;
    // The same string and start bar as the lead keep both lines in step. The middle section has no
    // second line; its Bb5 and G#5 lie outside aMinor.
    s.harmony(second, 20, theme, aMinor);
    return s;
}

// E minor, 140 beats a minute, 40 bars (68.6 s): four-on-the-floor from the first bar, the
// theme twice (the second time in thirds), a breakdown with a snare build, a new progression
// with its own tune, and the theme at full strength with a fill that runs into the top.
Score stageSong() {
    Score s(140.0, 40);
    s.reverbRoom = 0.75;
    s.reverbLevel = 0.8f;
    s.duckDepth = 0.5f;
    // Six passes of the loop fill 24 bars, the eight single chords cover 24 to 32, and two more
    // passes end at bar 40.
    s.setChordsRepeated(0, 24, {"Em", "C", "G", "D"});
    s.setChords(24, {"C", "D", "Bm", "Em", "C", "D", "Em", "Em"});
    s.setChordsRepeated(32, 40, {"Em", "C", "G", "D"});

    Track& pad = s.add(Voice::Pad, 0.8f, 0.0f, 0.4f, 0.0f, true);
    s.pad(pad, 4, 40, 0.9f);
    Track& stabs = s.add(Voice::Stab, 0.9f, 0.25f, 0.3f, 0.3f, true);
    s.stabs(stabs, 32, 40, "..x...x...x..x.x");

    Track& arpIntro = s.add(Voice::Arp, 0.8f, -0.35f, 0.3f, 0.4f, true);
    // Brightness belongs to the whole track, not to a note, so the darker intro needs a track of
    // its own.
    arpIntro.brightness = 0.55;
    s.arpeggio(arpIntro, 0, 4, "0121", 0.25);
    Track& arp = s.add(Voice::Arp, 0.7f, -0.35f, 0.3f, 0.4f, true);
    s.arpeggio(arp, 12, 24, "01230123", 0.25);
    s.arpeggio(arp, 32, 40, "0124", 0.25);

    Track& bass = s.add(Voice::Bass, 1.0f, 0.0f, 0.0f, 0.0f, true);
    s.bassLine(bass, 0, 4, "R.O.R.O.R.O.R.O.", 0.7f);
    s.bassLine(bass, 4, 20, "R.O.R.O.R.O.R.O.");
    s.bassLine(bass, 20, 24, "R---------------", 0.7f);
    s.bassLine(bass, 24, 32, "R.RRR.RRR.RRR.RR");
    s.bassLine(bass, 32, 40, "R.O.R.O.R.O.RRF.");

    Track& kick = s.add(Voice::Kick, 1.0f);
    s.drums(kick, 0, 20, "x...x...x...x...");
    // Kick and hat both rest from bar 20 to 24, leaving the breakdown to pad, arpeggio, bass and
    // lead until the riser and the snare build come in.
    s.drums(kick, 24, 39, "x...x...x...x...");
    s.drums(kick, 39, 40, "x...x...x.x.x...");
    Track& snare = s.add(Voice::Snare, 0.9f, 0.05f, 0.45f);
    s.drums(snare, 4, 19, "....x.......x...");
    s.drums(snare, 19, 20, "....x.......x.xx");
    // The build doubles its pace halfway through the bar: four hits on every second step, then
    // eight on consecutive steps.
    s.drums(snare, 23, 24, "x.x.x.x.xxxxxxxx");
    s.drums(snare, 24, 39, "....x.......x...");
    s.drums(snare, 39, 40, "....x...xxxxxxxx");
    Track& hat = s.add(Voice::Hat, 1.0f, -0.3f, 0.05f);
    s.drums(hat, 0, 20, "g.x.g.x.g.x.g.x.");
    s.drums(hat, 24, 40, "gxgxgxgxgxgxgxgx");
    Track& openHat = s.add(Voice::OpenHat, 0.7f, 0.3f, 0.15f);
    s.drums(openHat, 12, 20, "..x...x...x...x.");
    s.drums(openHat, 32, 40, "..x...x...x...x.");
    Track& crash = s.add(Voice::Crash, 0.9f, 0.25f, 0.35f);
    for (int bar : {4, 12, 24, 32}) s.hit(crash, bar, 0, 4);
    Track& tom = s.add(Voice::Tom, 0.9f, -0.25f, 0.35f);
    // Four hits fill the last beat, at 3.0, 3.25, 3.5 and 3.75, with pitches 52, 49, 46 and 43.
    for (int step = 0; step < 4; ++step) s.hit(tom, 39, 3.0 + step * 0.25, 0.25, 0.9f, 52 - step * 3);
    Track& riser = s.add(Voice::Riser, 0.9f, 0.0f, 0.4f);
    s.hit(riser, 3, 0, 4, 0.8f);
    s.hit(riser, 22, 0, 8, 1.0f);

    const char* theme = "E5/2 E5/2 G5/2 E5/2 B5/4 A5/2 G5/2 | G5/2 E5/2 C5/4 E5/2 G5/2 A5/4 |"
                        "B5/4 D6/2 B5/2 G5/4 D5/4 | F#5/6 E5/2 D5/4 F#5/4 |"
                        "E5/2 E5/2 G5/2 E5/2 B5/4 A5/2 G5/2 | G5/2 A5/2 B5/4 C6/4 B5/4 |"
                        "D6/4 B5/4 G5/4 B5/4 | A5/8 F#5/4 D5/4";
    // Four bars long, to fit the breakdown from 20 to 24; the tune after it has eight bars for 24
    // to 32.
    const char* breakdown = "B5/16 | G5/16 | D6/12 B5/4 | A5/16";
    const char* second = "E5/4 G5/4 C6/8 | D6/4 C6/4 A5/8 | B5/4 A5/4 F#5/4 D5/4 | E5/16 |"
                         "G5/4 E5/4 C6/4 B5/4 | A5/4 F#5/4 D6/8 | B5/8 G5/4 E5/4 | E5/12 r/4";
    Track& lead = s.add(Voice::Lead, 1.0f, 0.0f, 0.35f, 0.3f);
    s.melody(lead, 4, theme);
    s.melody(lead, 12, theme);
    s.melody(lead, 20, breakdown);
    s.melody(lead, 24, second);
    s.melody(lead, 32, theme);
    Track& harmony = s.add(Voice::Lead, 0.6f, 0.35f, 0.4f, 0.3f);
    harmony.brightness = 0.75;
    // The theme at bar 4 stays single; its repeats at 12 and 32 are doubled.
    s.harmony(harmony, 12, theme, eMinor);
    s.harmony(harmony, 32, theme, eMinor);
    return s;
}

// D minor, 160 beats a minute, 48 bars (72 s): stabs and a pounding bass from the first beat,
// the theme, the theme with double kicks and thirds, a Phrygian turn (Eb over D), a half-time
// breath, the theme once more and a climbing climax that falls back into the intro.
Score bossSong() {
    Score s(160.0, 48);
    s.reverbRoom = 0.7;
    s.reverbLevel = 0.8f;
    s.duckDepth = 0.4f;
    // Half a beat at this tempo is 0.1875 s. The other pieces leave this field at its default.
    s.delayBeats = 0.5;
    // Five passes reach bar 20, the turn takes 20 to 28, three passes reach 40, and the last eight
    // chords end at 48.
    s.setChordsRepeated(0, 20, {"Dm", "Bb", "C", "A"});
    s.setChords(20, {"Dm", "Eb", "Dm", "C", "Bb", "C", "A", "A"});
    s.setChordsRepeated(28, 40, {"Dm", "Bb", "C", "A"});
    s.setChords(40, {"Bb", "C", "Dm", "Dm", "Bb", "C", "A", "A"});

    Track& pad = s.add(Voice::Pad, 0.75f, 0.0f, 0.35f, 0.0f, true);
    pad.brightness = 1.2;
    s.pad(pad, 4, 48, 0.9f);
    Track& stabs = s.add(Voice::Stab, 1.0f, -0.2f, 0.25f, 0.25f, true);
    s.stabs(stabs, 0, 4, "x..x..x...x..x..");
    s.stabs(stabs, 12, 28, "x..x..x...x..x..");
    s.stabs(stabs, 32, 40, "x..x..x...x..x..");

    Track& arp = s.add(Voice::Arp, 0.75f, 0.35f, 0.25f, 0.35f, true);
    arp.brightness = 1.2;
    // The arpeggio plays in two of the stretches where the stabs rest, 28 to 32 and 40 to 48.
    s.arpeggio(arp, 28, 32, "01234321", 0.25, 0.8f);
    s.arpeggio(arp, 40, 48, "0123456543210123", 0.25);

    Track& bass = s.add(Voice::Bass, 1.0f, 0.0f, 0.0f, 0.0f, true);
    bass.brightness = 1.2;
    s.bassLine(bass, 0, 28, "RR.RRR.RRR.RRO.R");
    s.bassLine(bass, 28, 32, "R-------R-------", 0.8f);
    s.bassLine(bass, 32, 48, "RR.RRR.RRR.RRO.R");

    Track& kick = s.add(Voice::Kick, 1.0f);
    s.drums(kick, 0, 4, "x.x.x.x.x.x.x.x.", 60);
    s.drums(kick, 4, 12, "x...x...x...x...");
    s.drums(kick, 12, 28, "x..xx...x..xx...");
    s.drums(kick, 28, 32, "x...............");
    s.drums(kick, 32, 47, "x..xx...x..xx...");
    s.drums(kick, 47, 48, "x.x.x.x.xxxxxxxx");
    Track& snare = s.add(Voice::Snare, 1.0f, 0.05f, 0.4f);
    s.drums(snare, 4, 27, "....x.......x...");
    s.drums(snare, 27, 28, "....x...x.x.xxxx");
    // One hit at step 8 in place of two at 4 and 12 makes the beat feel half as fast while the
    // tempo stays the same.
    s.drums(snare, 28, 31, "........x.......");
    s.drums(snare, 31, 32, "x.x.x.x.xxxxxxxx");
    s.drums(snare, 32, 47, "....x.......x...");
    Track& hat = s.add(Voice::Hat, 0.9f, -0.3f, 0.05f);
    s.drums(hat, 0, 28, "x.x.x.x.x.x.x.x.");
    s.drums(hat, 32, 48, "xgxgxgxgxgxgxgxg");
    Track& openHat = s.add(Voice::OpenHat, 0.7f, 0.3f, 0.15f);
    s.drums(openHat, 20, 28, "..x...x...x...x.");
    s.drums(openHat, 40, 48, "..x...x...x...x.");
    Track& crash = s.add(Voice::Crash, 1.0f, 0.25f, 0.3f);
    for (int bar : {4, 12, 20, 28, 32, 40, 44}) s.hit(crash, bar, 0, 4);
    Track& tom = s.add(Voice::Tom, 0.9f, -0.25f, 0.3f);
    // Eight hits from beat 2.0 to 3.75 fall from pitch 55 to 41, on the same steps as the kick
    // roll that ends bar 47.
    for (int step = 0; step < 8; ++step) s.hit(tom, 47, 2.0 + step * 0.25, 0.25, 1.0f, 55 - step * 2);
    Track& riser = s.add(Voice::Riser, 1.0f, 0.0f, 0.35f);
    s.hit(riser, 2, 0, 8, 0.8f);
    s.hit(riser, 30, 0, 8, 1.0f);

    const char* theme = "D5/2 D5/2 A5/4 D5/2 F5/2 E5/2 D5/2 | F5/4 D5/2 Bb4/2 F5/4 G5/4 |"
                        "E5/2 G5/2 C6/4 Bb5/2 A5/2 G5/4 | A5/6 G5/2 F5/2 E5/2 C#5/4 |"
                        "D5/2 D5/2 A5/4 D5/2 F5/2 E5/2 D5/2 | F5/4 A5/4 D6/4 C6/2 Bb5/2 |"
                        "C6/4 G5/4 E5/4 G5/4 | A5/12 r/4";
    // The turn has no harmony line; its Eb is pitch class 3, which dMinor does not contain.
    const char* turn = "A5/4 D6/4 A5/4 F5/4 | G5/4 Eb6/4 D6/4 Bb5/4 | A5/8 F5/8 | G5/4 E5/4 C5/8 |"
                       "D5/4 F5/4 Bb5/4 D6/4 | E6/4 D6/4 C6/4 G5/4 | A5/16 | C#6/8 E6/8";
    const char* breath = "A5/16 | F5/16 | G5/12 E5/4 | C#6/16";
    const char* climax = "F5/2 Bb5/2 D6/4 C6/2 Bb5/2 A5/4 | G5/2 C6/2 E6/4 D6/2 C6/2 Bb5/4 |"
                         "A5/4 F5/4 D5/4 F5/4 | A5/8 D6/8 | D6/4 C6/4 Bb5/4 F5/4 | E6/4 D6/4 C6/4 G5/4 |"
                         "E6/8 C#6/4 A5/4 | A5/16";
    Track& lead = s.add(Voice::Lead, 1.0f, 0.0f, 0.3f, 0.3f);
    lead.brightness = 1.15;
    s.melody(lead, 4, theme);
    s.melody(lead, 12, theme);
    s.melody(lead, 20, turn);
    s.melody(lead, 28, breath);
    s.melody(lead, 32, theme);
    s.melody(lead, 40, climax);
    Track& harmony = s.add(Voice::Lead, 0.6f, 0.35f, 0.35f, 0.3f);
    harmony.brightness = 0.8;
    s.harmony(harmony, 12, theme, dMinor);
    s.harmony(harmony, 32, theme, dMinor);
    // Theme and climax both use C#, pitch class 1, which is not in dMinor, so harmony is also
    // handed melody notes from outside the scale.
    s.harmony(harmony, 40, climax, dMinor);
    return s;
}

// One bar at 132 beats a minute: a rising line over F to C that lands on a held high C.
Score finishJingle() {
    Score s(132.0, 1);
    s.reverbRoom = 0.85;
    s.reverbLevel = 1.4f;
    s.setChords(0, {"C"});
    Track& pad = s.add(Voice::Pad, 1.2f, 0.0f, 0.5f);
    // Three melodies starting at bar 0 on one track stack into chords: A4, C5 and F5 for two
    // beats, then G4, C5 and E5.
    s.melody(pad, 0, "A4/8 G4/8");
    s.melody(pad, 0, "C5/8 C5/8");
    s.melody(pad, 0, "F5/8 E5/8");
    Track& bass = s.add(Voice::Bass, 0.9f);
    s.melody(bass, 0, "F2/8 C2/8");
    Track& lead = s.add(Voice::Lead, 1.0f, 0.0f, 0.45f, 0.4f);
    // The steps add up to 2 + 2 + 2 + 2 + 3 + 1 + 4 = 16, so the C6 begins at step 12, one beat
    // after pad and bass have moved to C.
    s.melody(lead, 0, "A4/2 C5/2 F5/2 A5/2 G5/3 E5/1 C6/4");
    Track& crash = s.add(Voice::Crash, 0.7f, 0.2f, 0.4f);
    // Beat 2.0 is step 8, where the C chord arrives; the second kick lands there as well.
    s.hit(crash, 0, 2.0, 2.0);
    Track& kick = s.add(Voice::Kick, 0.8f);
    s.hit(kick, 0, 0, 0.25);
    s.hit(kick, 0, 2.0, 0.25);
    return s;
}

} // namespace audiogen
