#pragma once
// Ctrl+C in the console (SIGINT), SIGTERM and a lost terminal (SIGHUP) end the game as closing its
// window does: the main loop sees the request after the frame it arrived in.
namespace vc {

// Installs the handlers. A second signal of the same kind ends the process at once, in case the
// game is stuck inside a frame.
void catchQuitSignals();
// True once one of the signals has arrived.
bool quitSignalled();

} // namespace vc
