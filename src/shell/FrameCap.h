#pragma once
// The main loop's frame cap: the player's choice (playerOptions.frameCap) or the display's refresh
// rate, vertical sync asked to match, and the wait for the next frame (FramePacer.h).
namespace vc {

struct World;

// After a frame's work: holds it until the cap lets the next one start.
void waitForFrameCap(World& world);

} // namespace vc
