#pragma once
// The synthesiser's instruments: each renders one note into a fresh stereo buffer.
#include "Score.h"

#include <cstdint>

namespace audiogen {

// secondsPerBeat turns the note's beats into time; seed makes each note's noise its own.
Stereo renderNote(const Track& track, const Note& note, double secondsPerBeat, std::uint32_t seed);

} // namespace audiogen
