#include "shell/SdlSoundEngine.h"

#include "shell/RecordingSoundEngine.h"

namespace vc {
// Silent stand-in until the SDL2_mixer layer lands.
std::unique_ptr<SoundEngine> createSdlSoundEngine() { return std::make_unique<RecordingSoundEngine>(); }
} // namespace vc
