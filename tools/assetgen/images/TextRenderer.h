#pragma once
#include <map>
#include <string>

#include "Raster.h"

namespace images {

// The DejaVu faces (fonts-dejavu-core; the condensed ones from fonts-dejavu-extra) used for all lettering.
namespace face {
inline const char* const sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* const sansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
inline const char* const condensed = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf";
inline const char* const condensedBold = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";
} // namespace face

// One rendered glyph: its coverage, where it sits against the pen and how far the pen moves.
struct Glyph {
    Mask coverage;
    int left = 0; // from the pen to the bitmap's left edge
    int top = 0;  // from the baseline up to the bitmap's top edge
    int advance = 0;
};

// A line of text as a mask: the baseline lies `ascent` pixels below the top.
struct TextLine {
    Mask mask;
    int ascent = 0;
};

// FreeType rendering of DejaVu text. Throws std::runtime_error when a face cannot be opened.
class TextRenderer {
public:
    TextRenderer();
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    Glyph glyph(const char* facePath, int pixelSize, char32_t ch);
    // Pixel metrics of the face at this size (ascender above, descender below the baseline).
    int ascender(const char* facePath, int pixelSize);
    int descender(const char* facePath, int pixelSize);

    // A whole line; tracking adds pixels between letters. The mask is padded by `pad` on every side.
    TextLine line(const char* facePath, int pixelSize, const std::string& text, int tracking = 0, int pad = 0);

private:
    struct Impl;
    Impl* impl_;
};

} // namespace images
