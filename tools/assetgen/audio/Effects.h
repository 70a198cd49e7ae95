#pragma once
// The game's sound effects, each a short mono sound. Peaks stay well below full scale because
// bursts of them stack on top of the music in the mixer.
#include "Dsp.h"

namespace audiogen {

Stereo menuChoiceBeep(); // beep.wav: a choice is made
Stereo cursorStepBeep(); // beep2.wav: the cursor moves
Stereo laserVolley();    // shoot.wav
Stereo shipExplosion();  // explo.wav
Stereo hitFlare();       // flare.wav: a shot strikes

// Scales a sound so its loudest sample is at peak.
void normalise(Stereo& audio, float peak);

} // namespace audiogen
