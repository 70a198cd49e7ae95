#pragma once
// A whole game on Irrlicht's NULL device with the recording sound layer, for tests that drive the
// real code with real key events and chosen frame times.
#include "TempDir.h"

#include "shell/MyEventReceiver.h"
#include "shell/RecordingSoundEngine.h"
#include "stage/World.h"

#include <memory>

namespace vctest {

class HeadlessGame {
public:
    // Builds the scene and the 2D images as start-up does (in a fresh working folder), without
    // loading save files or starting music.
    HeadlessGame();
    ~HeadlessGame();

    vc::World& world() { return *worldRecord; }
    vc::RecordingSoundEngine& sound() { return recorder; }
    vc::MyEventReceiver& receiver() { return keys; }
    const GameWorkingDir& dir() const { return workingDir; }

    // Real key events through the device, as the window system would deliver them.
    void keyDown(int key);
    void keyUp(int key);
    // A key pressed and released again after the next frame's logic sees it.
    void tap(int key);

    // One frame of the main loop with the given frame time: logic of the current state, drawing,
    // key presses cleared, playTime counted. Keys tapped before it are seen by its logic.
    void frame(int frameTimeMs);
    void frames(int count, int frameTimeMs);
    // Only the Play logic, for tests of stage play that don't care about drawing.
    void playFrame(int frameTimeMs);

private:
    void releaseTapped();

    GameWorkingDir workingDir;
    vc::MyEventReceiver keys;
    vc::RecordingSoundEngine recorder;
    std::unique_ptr<vc::World> worldRecord;
    int tapped[8] = {};
    int tappedCount = 0;
};

} // namespace vctest
