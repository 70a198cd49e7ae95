/*
 * Counts the channels now playing the given chunk, stopping with a refusal as soon as
 * voicesPerEffect of them are found.
 */
#include "shell/EffectVoices.h"

#include "shell/SdlLibrary.h"

namespace vc {

bool effectVoiceFree(const Mix_Chunk* chunk, int channelCount) {
    const SdlLibrary& sdl = *sdlLibrary();
    int playing = 0;
    for (int channel = 0; channel < channelCount; ++channel)
        if (sdl.Mix_Playing(channel) && sdl.Mix_GetChunk(channel) == chunk && ++playing >= voicesPerEffect) return false;
    return true;
}

} // namespace vc
