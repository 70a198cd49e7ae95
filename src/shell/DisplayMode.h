#pragma once
// Window or full screen, and the window's size, changed while the game runs.
namespace vc {

struct World;

// Brings the window in line with the world's display options (full screen, window scale).
void applyDisplayOptions(World& world);

} // namespace vc
