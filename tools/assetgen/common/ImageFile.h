#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace assetkit {

// An 8-bit RGBA picture, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}
    std::uint8_t* pixel(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    const std::uint8_t* pixel(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Encoded file bytes; the same picture always gives the same bytes.
// compressionLevel is zlib's 0..9; 9 is smallest, lower levels are much faster on noisy pictures.
std::vector<std::uint8_t> encodePng(const Image& image, bool withAlpha = true, int compressionLevel = 9);
std::vector<std::uint8_t> encodeJpeg(const Image& image, int quality = 92);

} // namespace assetkit
