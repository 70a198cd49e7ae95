#include "shell/SdlLibrary.h"

#include <dlfcn.h>

namespace vc {

namespace {

// The mixer's run-time name; SDL2 itself comes with it, as a library it needs.
constexpr const char* mixerLibrary = "libSDL2_mixer-2.0.so.0";

bool openLibrary(SdlLibrary& library) {
    void* handle = dlopen(mixerLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return false;
    bool complete = true;
    // Looked up through the handle, a name is found in the mixer or in the libraries it needs.
#define VC_SDL_LOOKUP(name)                                                           \
    library.name = reinterpret_cast<decltype(library.name)>(dlsym(handle, #name)); \
    complete = complete && library.name != nullptr;
    VC_SDL_FUNCTIONS(VC_SDL_LOOKUP)
    const bool soundComplete = complete;
    complete = true;
    VC_SDL_CONTROLLER_FUNCTIONS(VC_SDL_LOOKUP)
    library.hasControllers = complete;
    complete = soundComplete;
#undef VC_SDL_LOOKUP
    // Kept open for the program's life: the mixer's threads run its code until the very end.
    return complete;
}

} // namespace

const SdlLibrary* sdlLibrary() {
    static SdlLibrary library;
    static const bool opened = openLibrary(library);
    return opened ? &library : nullptr;
}

} // namespace vc
