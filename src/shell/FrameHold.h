#pragma once
// A hold on one chosen Play frame, for the tests that compare a game's screen with its replay's:
// VELMOR_FRAME_HOLD_AT names the frame, either a Play frame of the game ("5000") or one counted
// from the first frame of its first boss fight ("boss+300"), and VELMOR_FRAME_HOLD_FILE a file.
// Once that frame is on screen the program makes the file and waits, the frame still showing,
// until the file is gone (the test has taken its screenshot) or a minute has passed. The frame is
// chosen by number, never by time, so the game and its replay hold on the same one; the long
// frame that follows is recorded like any other. Only test builds hold; elsewhere it does nothing.
#include "stage/World.h"

namespace vc {
// After the frame is shown: holds there when it is the asked frame (at most once a run).
void holdAskedFrame(World& world);
} // namespace vc
