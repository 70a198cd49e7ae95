#pragma once
// The game window as it is in this run: full screen or not, its size, and where the picture sits.
#include "shell/PictureFrame.h"

namespace vc {

struct WindowState {
    // The run's own choice: the saved option or the console's answer at start, then each switch.
    bool fullScreen = false;
    // Scaled drawing needs the OpenGL driver on an X11 window; otherwise the picture stays at
    // 640 by 480 in the window's top-left corner.
    bool scaled = false;
    irr::core::dimension2du size = layoutSize();  // window pixels, as last read
    PictureFrame picture{irr::core::recti(0, 0, layoutWidth, layoutHeight), 1};
    // Where the 3D scene is drawn when the picture has more pixels than it is drawn at; none when
    // it is drawn straight into the picture.
    irr::video::ITexture* sceneTarget = nullptr;
    // Where the window stood before full screen without a window manager, to go back there.
    irr::core::position2di windowedAt{0, 0};
};

} // namespace vc
