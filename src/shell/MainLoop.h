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
// The frame's work once its inputs (keys, frameTime, frameRate) are in place: the recording and
// play time of a Play frame, logic, drawing, the next piece start-up left for later, caption, key
// presses cleared.
// A replay drives this with its inputs.
void runFrameStepsOnInputs(World& world);
// Before a frame's logic: adds the frame time it takes to playTime when it is a Play frame. So play
// time is the frame times the Play logic took, the very ones a replay records: a game's own play
// time and its replay's are the same sum, whatever the hand-over from the menu and the game over
// frame take. (In the main loop this is the sum of the frames that ended in Play, as before: each
// frame's logic takes the time the frame before it lasted.)
void countPlayTime(World& world);
// One whole frame after the device has run: timer, logic, drawing, caption, key presses, the wait
// for the frame cap, frameTime.
void runFrame(World& world);
// Runs frames until the window is closed, the game asks to quit or a quit signal arrives
// (see QuitSignals.h); returns the exit status.
int runMainLoop(World& world);

} // namespace vc
