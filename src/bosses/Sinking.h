#pragma once
// What makes a boss's sinking the high point of its stage, beyond the wreck blasts of play: more
// fire around each blast, burning debris flung out of the hull, and one last, largest blast with a
// hard shake as the wreck goes down out of sight. Drawing and sound only: it takes no slot of the
// game's pools, draws no random number and changes nothing play reads.
#include "stage/World.h"

namespace vc {

struct BossParameters;

// One frame of a sinking, after destroyedStep has moved the wreck: the fires burn down, and the
// last blast goes off once the wreck has sunk far enough. wreckBlastAt is the wreck blast of play
// that went off this frame, if one did.
void sinkingStep(World& world, const BossParameters& boss, const irr::core::vector3df* wreckBlastAt);

// Where the wreck's last blast goes off: once its first node is below this height. It booms with
// this many explosion sounds at once.
constexpr float lastBlastBelowY = -9.0f;
constexpr int lastBlastBooms = 2;

} // namespace vc
