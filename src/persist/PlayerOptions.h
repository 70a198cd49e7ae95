#pragma once
// The player's comfort choices beyond the two settings marks: display, frame pacing, volumes and
// key bindings. Kept in a file of their own ("options") so the "settings" file stays as it is.
#include <cstdint>

namespace vc {

struct World;

constexpr const char* optionsFileName = "options";

// Frame caps the player can choose; a cap of 0 follows the display's refresh rate.
constexpr int frameCapFollowDisplay = 0;
constexpr int frameCapUnlimited = -1;
constexpr int frameCapWhenRefreshUnknown = 60;

constexpr int minWindowScale = 1;
constexpr int maxWindowScale = 4;
constexpr int volumeSteps = 10;

struct PlayerOptions {
    int frameCap = frameCapFollowDisplay;
    bool fullScreen = false;
    int windowScale = 1; // times 640 by 480
    int musicVolume = volumeSteps;
    int effectsVolume = volumeSteps;
};

// Reads the options file into the world; anything missing, unreadable or damaged gives defaults.
void loadPlayerOptions(World& world);
// Writes the world's options whole; a failed write leaves the old file as it was.
bool savePlayerOptions(const World& world);

} // namespace vc
