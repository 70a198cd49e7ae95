#pragma once
#include "shell/SoundEngine.h"

#include <memory>

namespace vc {
// The game's sound engine on SDL2_mixer; nullptr when no engine can be made.
std::unique_ptr<SoundEngine> createSdlSoundEngine();
} // namespace vc
