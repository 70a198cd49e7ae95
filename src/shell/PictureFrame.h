#pragma once
// Where the game's 4:3 picture sits in a window of any size: as large as fits, centred, with black
// bars on the other sides. The 3D scene is drawn there at the window's own pixels; the 2D layers
// keep their 640 by 480 layout and are scaled to it.
#include <irrlicht.h>

namespace vc {

// The 2D layout every screen position of the game is given in.
constexpr irr::u32 layoutWidth = 640;
constexpr irr::u32 layoutHeight = 480;
inline irr::core::dimension2du layoutSize() { return irr::core::dimension2du(layoutWidth, layoutHeight); }

struct PictureFrame {
    irr::core::recti area;  // in window pixels, from the top-left corner
    double scale = 1;       // window pixels per layout pixel
};

// The largest 4:3 picture that fits the window, centred; an empty area for a window of no size.
PictureFrame fitPicture(const irr::core::dimension2du& window);

// The most pixels the 3D scene is drawn at. Measured on Mesa's software renderer: the heaviest
// moments hold 60 frames a second at 1440 by 1080, the picture of a 1920 by 1080 desktop.
constexpr irr::u64 mostScenePixels = 1440ull * 1080ull;

// The size the 3D scene is drawn at in a picture: the picture's own, or, for a larger picture, the
// largest whole fraction of it (a half, a third...) within mostScenePixels, so that each of its
// pixels covers a square of 2 by 2 (3 by 3...) window pixels.
irr::core::dimension2du sceneSizeFor(const PictureFrame& picture);

// The window size of a window scale (times 640 by 480), the scale kept within 1 to 4.
irr::core::dimension2du windowOfScale(int scale);

} // namespace vc
