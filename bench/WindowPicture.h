#pragma once
// The window's content as the X server shows it, written as a binary PPM to the file named by
// BENCH_PICTURE when that is set: the game's and the bare engine's pictures of one load can then
// be compared byte for byte. Read from the server, since the frame's buffers are gone after the swap.
#include <irrlicht.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

namespace bench {

inline void pictureIfAsked(irr::video::IVideoDriver* driver) {
    const char* file = std::getenv("BENCH_PICTURE");
    if (!file || !*file) return;
    const irr::video::SExposedVideoData& data = driver->getExposedVideoData();
    auto* display = static_cast<Display*>(data.OpenGLLinux.X11Display);
    if (!display) return;
    XSync(display, False);
    const irr::core::dimension2du size = driver->getScreenSize();
    XImage* image = XGetImage(display, data.OpenGLLinux.X11Window, 0, 0, size.Width, size.Height, AllPlanes, ZPixmap);
    if (!image) return;
    if (std::FILE* out = std::fopen(file, "wb")) {
        std::fprintf(out, "P6\n%u %u\n255\n", size.Width, size.Height);
        for (unsigned y = 0; y < size.Height; ++y) {
            for (unsigned x = 0; x < size.Width; ++x) {
                const unsigned long pixel = XGetPixel(image, static_cast<int>(x), static_cast<int>(y));
                const unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16),
                                              static_cast<unsigned char>(pixel >> 8), static_cast<unsigned char>(pixel)};
                std::fwrite(rgb, 1, 3, out);
            }
        }
        std::fclose(out);
    }
    XDestroyImage(image);
}

} // namespace bench
