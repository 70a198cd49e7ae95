#pragma once
#include <functional>
#include <vector>

#include "ImageFile.h"

namespace images {

// A colour with straight (not premultiplied) alpha, 0..1 per channel; rgb may exceed 1 before output.
struct Color {
    float r = 0, g = 0, b = 0, a = 0;
};

Color rgb(int r, int g, int b, float a = 1.0f);
Color mix(const Color& x, const Color& y, float t);
Color scaled(const Color& c, float k);

// A coverage mask (0..1), used for text, shapes and glows.
struct Mask {
    int width = 0;
    int height = 0;
    std::vector<float> v;

    Mask() = default;
    Mask(int w, int h) : width(w), height(h), v(static_cast<size_t>(w) * h, 0.0f) {}
    float at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0.0f;
        return v[static_cast<size_t>(y) * width + x];
    }
    float& ref(int x, int y) { return v[static_cast<size_t>(y) * width + x]; }
};

// Gaussian-like blur made of three box passes; radius in pixels.
Mask blurred(const Mask& m, int radius);
// Square max filter: grows the shape by radius pixels (for outlines).
Mask dilated(const Mask& m, int radius);
// Copies m into a mask of the given size at (ox, oy).
Mask placed(const Mask& m, int width, int height, int ox, int oy);
// Coverage of a shape given by its signed distance (negative inside), antialiased over one pixel.
Mask maskFromDistance(int width, int height, const std::function<float(float, float)>& distance);

// A picture being painted.
struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<Color> px;

    Canvas(int w, int h, Color fill = Color{});
    Color& at(int x, int y) { return px[static_cast<size_t>(y) * width + x]; }
    const Color& at(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }

    // Source-over compositing of c with extra coverage k.
    void blend(int x, int y, const Color& c, float k = 1.0f);
    // Adds light: rgb grows by c * k, alpha grows toward 1 by the light's strength.
    void addLight(int x, int y, const Color& c, float k = 1.0f);

    void paint(const std::function<Color(int, int)>& shader);
    // Draws the colour given per pixel through the mask placed at (ox, oy).
    void drawMask(const Mask& m, int ox, int oy, const std::function<Color(int, int)>& shader);
    void drawMask(const Mask& m, int ox, int oy, const Color& c);
    void glowMask(const Mask& m, int ox, int oy, const Color& c, float strength = 1.0f);
    // Makes a rectangle fully transparent (x2, y2 exclusive).
    void clear(int x1, int y1, int x2, int y2);
    // Paints another canvas over this one at (ox, oy).
    void drawCanvas(const Canvas& other, int ox, int oy);

    assetkit::Image toImage() const;
};

float clamp01(float v);
float smoothstep(float e0, float e1, float x);

} // namespace images
