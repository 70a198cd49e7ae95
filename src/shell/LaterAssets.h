#pragma once
// Start-up shows the menu as soon as it has the menu's own pictures; the 3D scene, the other
// images' pictures and the fonts follow, one piece a frame, while the menu is on screen. Nothing
// that needs them may start before they are all in: a menu choice loads what is left first.
#include "stage/World.h"

namespace vc {

// Makes the menu's images and leaves the rest for loadLaterAsset.
void startWithMenuAssets(World& world);
// Loads the next piece, if any is left, once the menu has begun to fade in.
void loadLaterAsset(World& world);
// Loads every piece left, now.
void finishLoading(World& world);

} // namespace vc
