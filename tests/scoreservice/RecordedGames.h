#pragma once
// Real replays for the service's tests: games played by the game's own frame on the NULL device
// and recorded by the game's own recorder.
#include "persist/Replay.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vc::testing {

enum class Flight {
    GivesUp,    // a few seconds of flying and firing, then Escape
    RandomKeys, // random keys held and let go until the ship is lost
    // With the frame cap off on a fast machine, about 1,000 frames a second (frames of 0 to 2 ms):
    // a minute of flying, nine minutes paused, Escape. More frames than any frame limit of old.
    ThousandFramesASecond,
};

// A game from the menu to its game over, the name entered; the bytes its recorder keeps.
std::vector<std::uint8_t> recordedGame(const std::string& name, std::uint32_t seed, Flight flight);

// The replay decoded, changed by edit, and encoded again: a well-formed replay that says
// something else.
std::vector<std::uint8_t> reencoded(const std::vector<std::uint8_t>& bytes, const std::function<void(Replay&)>& edit);

// The recorded score, name and such of a replay's bytes.
Replay decoded(const std::vector<std::uint8_t>& bytes);

} // namespace vc::testing
