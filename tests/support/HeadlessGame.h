#pragma once
// A whole game on Irrlicht's NULL device with the recording sound layer, for tests that drive the
// real code with real key events and chosen frame times.
#include "TempDir.h"

#include "shell/MyEventReceiver.h"
#include "shell/RecordingSoundEngine.h"
#include "stage/World.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vctest {

// Start-up as the game itself runs it after the scene is made: these save files are put into the
// working folder, all four are loaded (creating the missing ones), the images are made from the
// loaded settings, and the menu music starts at volume 0 when music is on.
struct GameStart {
    std::vector<std::pair<std::string, std::string>> saveFiles;  // file name, bytes
};

class HeadlessGame {
public:
    // Builds the scene and the 2D images as start-up does (in a fresh working folder), without
    // loading save files or starting music.
    HeadlessGame();
    explicit HeadlessGame(const GameStart& start);
    ~HeadlessGame();
    // With GameStart: false when the stored player name was unreadable (the game would have
    // ended with status 0 before its first frame; the images are then not made).
    bool savesReadable() const { return readableSaves; }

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
    // key presses cleared, playTime counted (in a Play frame). Keys tapped before it are seen by
    // its logic.
    void frame(int frameTimeMs);
    void frames(int count, int frameTimeMs);
    // Only the Play logic, for tests of stage play that don't care about drawing.
    void playFrame(int frameTimeMs);

private:
    void makeDevice();
    void releaseTapped();

    GameWorkingDir workingDir;
    vc::MyEventReceiver keys;
    vc::RecordingSoundEngine recorder;
    std::unique_ptr<vc::World> worldRecord;
    int tapped[8] = {};
    int tappedCount = 0;
    bool readableSaves = true;
};

} // namespace vctest
