#pragma once
// The player's comfort choices beyond the two settings marks: display, frame pacing, volumes and
// key bindings. Kept in a file of their own ("options") so the "settings" file stays as it is.
#include "shell/GameActions.h"

#include <cstdint>
#include <string>

namespace vc {

struct World;

constexpr const char* optionsFileName = "options";

// Frame caps the player can choose; a cap of 0 follows the display's refresh rate.
constexpr int frameCapFollowDisplay = 0;
constexpr int frameCapUnlimited = -1;
constexpr int frameCapWhenRefreshUnknown = 60;
// The caps the options screen steps through, in its order.
constexpr int frameCapChoices[] = {frameCapFollowDisplay, 30, 60, 120, 144, 240, frameCapUnlimited};
constexpr int frameCapChoiceCount = static_cast<int>(sizeof frameCapChoices / sizeof frameCapChoices[0]);
// The cap's place among the choices; -1 for a cap that is none of them.
int frameCapIndex(int cap);

constexpr int minWindowScale = 1;
constexpr int maxWindowScale = 4;
// Volumes go from 1 to volumeSteps; silence is the settings screen's marks.
constexpr int minVolume = 1;
constexpr int volumeSteps = 10;

struct PlayerOptions {
    int frameCap = frameCapFollowDisplay;
    bool fullScreen = false;
    int windowScale = 1; // times 640 by 480
    int musicVolume = volumeSteps;
    int effectsVolume = volumeSteps;
    KeyBindings keys;
};

// The gain a volume step plays at: the square of its share, so each step sounds about as much
// louder as the one before.
float volumeGain(int step);

// Reads the options file into the world; anything missing, unreadable or damaged gives defaults.
// A file that is there but cannot be read is never replaced during the run.
void loadPlayerOptions(World& world);
// Writes the world's options whole; a failed write leaves the old file as it was.
bool savePlayerOptions(const World& world);

// The file's contents for the options, and the options a file's contents give (each value
// that is missing or out of its range keeps its default; bindings that clash all do).
std::string playerOptionsBytes(const PlayerOptions& options);
PlayerOptions playerOptionsFrom(const std::string& bytes);

} // namespace vc
