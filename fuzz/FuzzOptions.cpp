// The options file's contents from hostile bytes: reading never crashes, always gives options the
// game can use (each value in its range, every action on a key and a button of its own), and what
// it gives is written and read back unchanged.
#include "persist/PlayerOptions.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool usable(const vc::PlayerOptions& o) {
    bool capChoice = false;
    for (int cap : vc::frameCapChoices) capChoice = capChoice || cap == o.frameCap;
    return capChoice && o.windowScale >= vc::minWindowScale && o.windowScale <= vc::maxWindowScale &&
           o.musicVolume >= vc::minVolume && o.musicVolume <= vc::volumeSteps && o.effectsVolume >= vc::minVolume &&
           o.effectsVolume <= vc::volumeSteps && vc::validBindings(o.keys);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The options' own first line ahead of the input, so most inputs reach the lines.
    const std::string bytes = "velmor-corvane options\n" + std::string(reinterpret_cast<const char*>(data), size);
    for (const std::string& contents : {bytes, std::string(reinterpret_cast<const char*>(data), size)}) {
        const vc::PlayerOptions read = vc::playerOptionsFrom(contents);
        if (!usable(read)) std::abort();
        const std::string written = vc::playerOptionsBytes(read);
        if (vc::playerOptionsBytes(vc::playerOptionsFrom(written)) != written) std::abort();
    }
    return 0;
}
