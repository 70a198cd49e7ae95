/*
 * Turns window sizes into picture, scene and window sizes with whole-number arithmetic. The area
 * from fitPicture is what sceneSizeFor shrinks when it holds too many pixels.
 */
#include "shell/PictureFrame.h"

#include "persist/PlayerOptions.h"

#include <algorithm>

namespace vc {

PictureFrame fitPicture(const irr::core::dimension2du& window) {
    PictureFrame frame;
    const irr::u64 w = window.Width, h = window.Height;
    if (w == 0 || h == 0) {
        frame.area = irr::core::recti(0, 0, 0, 0);
        frame.scale = 0;
        return frame;
    }
    // Whole pixels: the side that limits keeps all of its pixels, the other is cut down to 4:3.
    irr::u64 pw = w, ph = h;
    // Compares the aspect ratios by cross-multiplying, in 64 bits so large windows cannot
    // overflow. For 1920 by 1080, 921600 exceeds 691200, so the width becomes 1440 and x below is
    // 240.
    if (w * layoutHeight > h * layoutWidth) pw = h * layoutWidth / layoutHeight;
    else ph = w * layoutHeight / layoutWidth;
    const irr::s32 x = static_cast<irr::s32>((w - pw) / 2);
    const irr::s32 y = static_cast<irr::s32>((h - ph) / 2);
    frame.area = irr::core::recti(x, y, x + static_cast<irr::s32>(pw), y + static_cast<irr::s32>(ph));
    frame.scale = static_cast<double>(ph) / layoutHeight;
    return frame;
}

irr::core::dimension2du sceneSizeFor(const PictureFrame& picture) {
    const irr::u64 w = static_cast<irr::u64>(std::max(0, picture.area.getWidth()));
    const irr::u64 h = static_cast<irr::u64>(std::max(0, picture.area.getHeight()));
    // For 2880 by 2160, a fraction of 2 allows exactly its 6220800 pixels, giving 1440 by 1080. An
    // empty area stays 0 by 0.
    irr::u64 fraction = 1;
    while (w * h > mostScenePixels * fraction * fraction) ++fraction;
    return irr::core::dimension2du(static_cast<irr::u32>(w / fraction), static_cast<irr::u32>(h / fraction));
}

irr::core::dimension2du windowOfScale(int scale) {
    const irr::u32 s = static_cast<irr::u32>(std::clamp(scale, minWindowScale, maxWindowScale));
    return irr::core::dimension2du(layoutWidth * s, layoutHeight * s);
}

} // namespace vc
