/*
 * Starts an untracked, unlooped play; without a sound engine nothing happens.
 */
#include "shell/SoundEffects.h"

#include "shell/SoundEngine.h"

namespace vc {
void playEffect(World& world, const char* file) {
    if (world.soundOn && world.soundEngine) world.soundEngine->play2D(file, false, false, false);
}
} // namespace vc
