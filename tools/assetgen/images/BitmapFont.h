#pragma once
#include "Raster.h"
#include "TextRenderer.h"

namespace images {

// How one game font looks.
struct FontDesign {
    const char* face = nullptr;
    int pixelSize = 0;
    int outline = 0;     // dark outline width in pixels
    int shadow = 0;      // offset of the dark drop shadow
    Color fillTop;       // fill colour at the cap line...
    Color fillBottom;    // ...and at the baseline
    int atlasWidth = 256;
};

// The engine's bitmap font picture: one box per character 32..126 in order, each box marked by a red
// pixel at its top-left corner and a yellow pixel just past its bottom-right corner; pixel (1,0) holds
// the bottom-right colour and (2,0) the background. Every box is as tall as the line, and its width is the
// distance the engine advances for that character.
Canvas makeBitmapFont(TextRenderer& tr, const FontDesign& design);

// Width in pixels that the engine will give this text with that font picture's boxes (for layout checks).
int bitmapFontTextWidth(TextRenderer& tr, const FontDesign& design, const std::string& text);

} // namespace images
