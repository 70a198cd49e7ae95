#pragma once
#include "persist/Replay.h"

namespace vctool {
// Shows the replay in the game's window with the game's drawing, paced by the recorded frame
// times; after the game over the game-over screen stays until Escape or the window is closed.
// Returns the exit status (1 when no window could be made).
int playInWindow(const vc::Replay& replay);
} // namespace vctool
