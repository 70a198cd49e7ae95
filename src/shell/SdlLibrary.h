#pragma once
// SDL2 and SDL2_mixer, opened when the sound layer starts instead of when the program is loaded.
// Linked the usual way, the mixer's some sixty libraries (MIDI synthesisers, sound servers and
// theirs) would be loaded and relocated before main, on the way to the first picture; opened here,
// on the thread the sound layer starts on, they load beside it.
#include <SDL.h>
#include <SDL_mixer.h>

namespace vc {

// Every SDL function the sound layer calls.
#define VC_SDL_FUNCTIONS(X)                                                                                     \
    X(SDL_SetHint) X(SDL_SetHintWithPriority) X(SDL_InitSubSystem) X(SDL_QuitSubSystem) X(Mix_Init) X(Mix_Quit) \
    X(Mix_OpenAudio) X(Mix_CloseAudio) X(Mix_AllocateChannels) X(Mix_Volume) X(Mix_VolumeMusic)              \
    X(Mix_LoadWAV) X(Mix_FreeChunk) X(Mix_LoadMUS) X(Mix_FreeMusic) X(Mix_PlayChannel) X(Mix_PlayMusic)      \
    X(Mix_HaltChannel) X(Mix_HaltMusic) X(Mix_Playing) X(Mix_PlayingMusic) X(Mix_PausedMusic)      \
    X(Mix_RegisterEffect) X(Mix_GetChunk)

// The game-controller functions the gamepads use. Without them the sound layer still runs; only
// the gamepads are off.
#define VC_SDL_CONTROLLER_FUNCTIONS(X)                                                                    \
    X(SDL_PollEvent) X(SDL_GameControllerOpen) X(SDL_GameControllerClose) X(SDL_IsGameController)          \
    X(SDL_JoystickGetDeviceInstanceID)

struct SdlLibrary {
#define VC_SDL_POINTER(name) decltype(&::name) name = nullptr;
    VC_SDL_FUNCTIONS(VC_SDL_POINTER)
    VC_SDL_CONTROLLER_FUNCTIONS(VC_SDL_POINTER)
#undef VC_SDL_POINTER
    bool hasControllers = false;
};

// The library, opened on the first call (once, whichever thread calls); nullptr when it or one of
// its functions cannot be found: then there is no sound layer.
const SdlLibrary* sdlLibrary();

} // namespace vc
