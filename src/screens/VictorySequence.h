#pragma once
// The ending of a won game, between the last stage and the name entry: the victory screen with the
// game's figures, then the makers' credits rolling up over black, each skippable with the fire
// key, then the name entry as after every game. It plays outside Play: a replay ends where it
// begins, and no time of it is play time.
#include "screens/ScreenText.h"
#include "stage/World.h"

#include <cstdint>

namespace vc {

enum VictoryPart : std::uint8_t {
    VictoryShown = 0,   // the victory screen fades in and stays
    VictoryLeaving = 1, // it fades to black
    CreditsRolling = 2, // the credits roll up from below and rest on their last line
    EndingLeaving = 3,  // the credits fade to black; then the name entry
};

// The ending's timings, in ms of frame time.
constexpr double victoryFadeInMs = 1200;
// The victory screen goes on to the credits by itself after this.
constexpr double victoryShownMs = 10000;
// A press earlier than this is the fight's last shot, not a wish to go on.
constexpr double victorySkipLockMs = 800;
constexpr double endingFadeMs = 800;
// The credits roll up this many pixels per ms, and rest this long on their last line.
constexpr double creditsRollRate = 0.055;
constexpr double creditsRestMs = 3500;
// The credits picture: its height, and the middle of its last line (made by the asset tools).
constexpr int creditsHeight = 760;
constexpr int creditsLastLineMidY = 730;

constexpr const char* victoryPictureFile = "resources/victory.png";
constexpr const char* creditsPictureFile = "resources/credits.png";

// The game's end after its last stage: the ending begins, its pictures read, the music (the
// title's theme, started by the game's end) rising.
void beginVictory(World& world);
// Once a frame while the state is Victory.
void victoryStep(World& world);
// The ending's pictures and texts, over the black of an empty scene.
void drawVictory(World& world);

// The victory screen's figures: final score, ships destroyed, play time and games beaten.
void layoutVictory(const World& world, ScreenTextList& texts);
// The credits' top edge at rest: their last line at the screen's middle.
constexpr double creditsRestTop = 240.0 - creditsLastLineMidY;

} // namespace vc
