#include "stage/GamePlay.h"

namespace vc {

namespace {

// A value added to a game must be visited too (visitGamePlay): these sizes stop the build until
// it is (x86-64, where the game is built and tested).
static_assert(sizeof(AIShip) == 56, "visit the new ship field in visitGamePlay");
static_assert(sizeof(GamePlay) == 8584, "visit the new game value in visitGamePlay");

} // namespace

GamePlay newGamePlay(RandomGenerator randomGenerator) {
    GamePlay fresh;
    fresh.randomGenerator = randomGenerator;
    return fresh;
}

bool sameGamePlay(const GamePlay& a, const GamePlay& b) {
    bool same = true;
    visitGamePlay(a, b, [&same](const auto& x, const auto& y) { same = same && x == y; });
    return same;
}

} // namespace vc
