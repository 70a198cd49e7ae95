#pragma once
#include "stage/World.h"

namespace vc {

// The logic of the current game state, and only of that one.
void runGameStateLogic(World& world);
// Draws the frame: hides the images nobody could see, then draws the layers.
void drawFrame(World& world);
// Begins the scene, draws the 3D scene and the 2D layers in their fixed order, ends the scene;
// every image that is shown is drawn, whatever its alpha.
void drawFrameLayers(World& world);
// Stops the engine's own clock: from now on it moves only with the frame times (World::engineClock).
void takeOverEngineClock(World& world);
// The frame's own work between the two timer readings: the frame-rate reading, then the rest.
void runFrameSteps(World& world);
// The frame's work once its inputs (keys, frameTime, frameRate) are in place: the recording of a
// Play frame, logic, drawing, caption, key presses cleared. A replay drives this with its inputs.
void runFrameStepsOnInputs(World& world);
// Adds the frame's time to playTime when the frame ended in Play.
void countPlayTime(World& world);
// One whole frame after the device has run: timer, logic, drawing, caption, key presses, frameTime.
void runFrame(World& world);
// Runs frames until the window is closed, the game asks to quit or a quit signal arrives
// (see QuitSignals.h); returns the exit status.
int runMainLoop(World& world);

} // namespace vc
