#pragma once
// Window or full screen, and the window's size, changed while the game runs. Nothing is made
// again: the same device, scene and sounds go on, so a switch loses neither the frame's state nor
// the music. Full screen is the window manager's (or, with none, the window made as large as the
// screen): the desktop keeps its resolution.
namespace vc {

struct World;

// Brings the window in line with the world's display options (full screen, window scale).
void applyDisplayOptions(World& world);
// Start-up, once the device is there: the window as this run begins it, full screen or not.
void openDisplay(World& world, bool fullScreen);
// Alt+Enter or F11: the other of window and full screen, kept as the player's choice.
void switchFullScreen(World& world);
// Once a frame, after the device has run: the switches asked for by key, then the picture placed
// in the window as it is now.
void followWindow(World& world);
// Puts the 4:3 picture into the window: the driver draws its 2D layers in the 640 by 480 layout,
// and they and the 3D scene go into the picture's area at the window's own pixels.
void placePicture(World& world);
// Draws the 3D scene into the picture: straight, or, for a picture larger than the scene is drawn
// at (sceneSizeFor), into a smaller target that is then drawn scaled over the picture.
void drawScene(World& world);
// Called once the 3D scene is drawn, before any 2D layer: the engine offsets its 2D drawing by
// 0.375 of a layout pixel, which scaled would move every picture by a whole window pixel; the
// offset is made 0.375 of a window pixel again, so each layout pixel covers exactly its own
// window pixels (2 by 2 at twice the size).
void alignLayout2D(World& world);

} // namespace vc
