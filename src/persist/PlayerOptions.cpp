/*
 * Turns the player's options into lines of text and back. Loading starts from defaults and
 * replaces a value just where a line parses and passes its check; a line that fails changes
 * nothing, and the key bindings are judged as a set at the end. Saving and loading share the
 * heading and the field names, which makes both a fixed part of the file format.
 */
#include "persist/PlayerOptions.h"

#include "persist/SaveFiles.h"
#include "stage/World.h"

#include <cstdlib>
#include <cstring>

namespace vc {

namespace {

// A text file, one "name value" a line, so a player can read it and a newer game can add lines.
// The first line says what the file is; without it nothing in the file is taken.
constexpr const char* optionsHeading = "velmor-corvane options";

// Indexed by action, in the order of the arrays in KeyBindings. Reordering or renaming entries
// would make files already written load the wrong keys or lose them.
const char* const keyFields[gameActionCount] = {"key-left", "key-up",   "key-right",  "key-down",
                                                 "key-fire", "key-pause", "key-give-up"};
const char* const padFields[gameActionCount] = {"pad-left", "pad-up",   "pad-right",  "pad-down",
                                                 "pad-fire", "pad-pause", "pad-give-up"};

// A whole line's number: digits with an optional sign, nothing else.
bool parseNumber(const std::string& text, int& value) {
    // The longest int, -2147483648, has 11 characters; a sign alone is refused below.
    if (text.empty() || text.size() > 11) return false;
    std::size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    for (std::size_t j = i; j < text.size(); ++j)
        if (text[j] < '0' || text[j] > '9') return false;
    value = static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
    return true;
}

// A value outside its range and a name that matches nothing are passed over, so the option keeps
// what it had. When a name comes twice, the later acceptable value wins. Key numbers are taken
// unchecked here, as playerOptionsFrom judges the bindings together.
void takeField(PlayerOptions& options, const std::string& name, int value) {
    if (name == "frame-cap") {
        if (frameCapIndex(value) >= 0) options.frameCap = value;
    } else if (name == "full-screen") {
        if (value == 0 || value == 1) options.fullScreen = value == 1;
    } else if (name == "window-scale") {
        if (value >= minWindowScale && value <= maxWindowScale) options.windowScale = value;
    } else if (name == "music-volume") {
        if (value >= minVolume && value <= volumeSteps) options.musicVolume = value;
    } else if (name == "effects-volume") {
        if (value >= minVolume && value <= volumeSteps) options.effectsVolume = value;
    } else {
        for (int action = 0; action < gameActionCount; ++action) {
            if (name == keyFields[action]) options.keys.keyboard[action] = value;
            if (name == padFields[action]) options.keys.gamepad[action] = value;
        }
    }
}

} // namespace

int frameCapIndex(int cap) {
    for (int i = 0; i < frameCapChoiceCount; ++i)
        if (frameCapChoices[i] == cap) return i;
    return -1;
}

// Steps outside 0 to volumeSteps are clamped, so the gain stays between 0 and 1. Step 5 of 10 is a
// share of 0.5 and plays at 0.25.
float volumeGain(int step) {
    const int clamped = step < 0 ? 0 : step > volumeSteps ? volumeSteps : step;
    const float share = static_cast<float>(clamped) / volumeSteps;
    return share * share;
}

std::string playerOptionsBytes(const PlayerOptions& options) {
    std::string out = std::string(optionsHeading) + "\n";
    const auto line = [&out](const char* name, int value) {
        out += name;
        out += ' ';
        out += std::to_string(value);
        out += '\n';
    };
    line("frame-cap", options.frameCap);
    line("full-screen", options.fullScreen ? 1 : 0);
    line("window-scale", options.windowScale);
    line("music-volume", options.musicVolume);
    line("effects-volume", options.effectsVolume);
    for (int action = 0; action < gameActionCount; ++action) line(keyFields[action], options.keys.keyboard[action]);
    for (int action = 0; action < gameActionCount; ++action) line(padFields[action], options.keys.gamepad[action]);
    return out;
}

PlayerOptions playerOptionsFrom(const std::string& bytes) {
    PlayerOptions options;
    const std::size_t headingEnd = bytes.find('\n');
    // The heading must match byte for byte and end in a newline; otherwise the defaults go back
    // untouched.
    if (headingEnd == std::string::npos || bytes.compare(0, headingEnd, optionsHeading) != 0) return options;
    std::size_t at = headingEnd + 1;
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t space = line.find(' ');
        int value = 0;
        // The value is everything after the first space, so a second space or a trailing word
        // makes parseNumber refuse the line.
        if (space == std::string::npos || !parseNumber(line.substr(space + 1), value)) continue;
        takeField(options, line.substr(0, space), value);
    }
    // Half a set of bindings could leave an action without a key or two on one: all or nothing.
    if (!validBindings(options.keys)) options.keys = KeyBindings{};
    return options;
}

void loadPlayerOptions(World& world) {
    // Set first, so that options from an earlier load do not outlive a file that is missing or
    // cannot be read.
    world.playerOptions = PlayerOptions{};
    std::string bytes;
    if (readKeptFile(world, optionsFileName, optionsFileBit, bytes) == SaveFileRead::Read)
        world.playerOptions = playerOptionsFrom(bytes);
}

bool savePlayerOptions(const World& world) {
    return writeKeptFile(world, optionsFileBit, optionsFileName, playerOptionsBytes(world.playerOptions));
}

} // namespace vc
