#pragma once
// The text form of a level: one statement per line, each placing a fighter or a formation.
//
//   # a comment runs to the end of the line
//   fighter <kind> at <mark> x <x>
//   line    <kind> at <mark> from <x1> to <x2> count <n>            n abreast, evenly from x1 to x2
//   stairs  <kind> at <mark> from <x1> to <x2> count <n> gap <g>    the same, each one g later
//   column  <kind> at <mark> x <x> count <n> gap <g>                n one behind the other, g apart
//   vee     <kind> at <mark> x <x> wings <n> spread <s> gap <g>     a leader, then n pairs at x-s*k
//                                                                   and x+s*k, each rank g later
//   pincer  <kind> at <mark> x <x> count <n> gap <g>                n pairs at -x and +x, g apart
//
// Any statement may end in "repeat <n> every <g>": the formation again n-1 more times, g later
// each time. Marks are values of the stage clock, which starts at 5 and falls; later is lower.
// Statements run in time order: each one's "at" is at or below the one before it.
#include "LevelEntryData.h"

#include <string>

namespace levelc {

constexpr int maxEntries = 400;        // the game's level table
constexpr double highestMark = 5.0;    // the clock's start: a mark above it never spawns
constexpr double lowestMark = -540.0;  // a little past the boss mark; the boss fight takes over there
constexpr double widestX = 3.5;        // fighters entering outside the field are pulled back in

struct ParseResult {
    bool ok = false;
    Entries entries;    // in spawn order: marks falling, statement order among equal marks
    std::string error;  // "<file>:<line>: <message>" when !ok
};

ParseResult parseLevelSource(const std::string& text, const std::string& fileName);

} // namespace levelc
