#pragma once
#include "persist/Replay.h"

namespace vctool {
// Shows the replay in the game's window with the game's own frame and drawing, paced by the
// recorded frame times (as fast as it can draw with `fast`); after the last recorded frame a won
// game's ending plays up to the credits' last line, then it says that the replay has ended, with
// the recorded result, and closes after a few seconds (or at Escape, or when the window is
// closed). Returns the exit status: 0, or 1 when no window could be made.
int playInWindow(const vc::Replay& replay, bool fast);
} // namespace vctool
