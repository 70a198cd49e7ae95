#include "shell/QuietAudioLibraries.h"

#include <dlfcn.h>

namespace vc {

namespace {

constexpr const char* alsaLibrary = "libasound.so.2";

// ALSA's snd_lib_error_handler_t.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

bool silenceAlsa() {
    // Kept open for the program's life: the handler must stay in place while SDL uses the library.
    void* handle = dlopen(alsaLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return false;
    const auto setHandler = reinterpret_cast<SetAlsaErrorHandler>(dlsym(handle, "snd_lib_error_set_handler"));
    return setHandler && setHandler(dropAlsaMessage) == 0;
}

} // namespace

void silenceAudioLibraryMessages() {
    static const bool silenced = silenceAlsa();
    (void)silenced;
}

} // namespace vc
