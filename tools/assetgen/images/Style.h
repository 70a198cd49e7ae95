#pragma once
#include <string>

#include "Raster.h"
#include "TextRenderer.h"

namespace images {

// The shared look of every screen: cyan interface lines on dark glass, chrome lettering, warm glows.
namespace palette {
inline const Color accent{0.35f, 0.85f, 1.0f, 1.0f};     // interface lines
inline const Color accentDim{0.16f, 0.42f, 0.58f, 1.0f}; // quiet lines
inline const Color flame{1.0f, 0.55f, 0.15f, 1.0f};      // warm glow
inline const Color text{0.93f, 0.97f, 1.0f, 1.0f};       // labels
inline const Color heading{0.55f, 0.88f, 1.0f, 1.0f};    // small headings
inline const Color glass{0.02f, 0.05f, 0.10f, 1.0f};     // panel fill (used with alpha)
} // namespace palette

enum class Align { Left, Centre, Right };

// Chrome lettering (bright top, dark horizon, lighter bottom), a dark outline and a coloured glow.
// The capitals are centred vertically on midY; x is the anchor for the alignment. Returns the text width.
int drawChromeText(Canvas& c, TextRenderer& tr, const char* face, int size, const std::string& text, int x, int midY,
                   Align align, int tracking, const Color& glow, float glowStrength = 1.0f);

// Plain lettering with a soft dark shadow; capitals centred on midY. Returns the text width.
int drawLabel(Canvas& c, TextRenderer& tr, const char* face, int size, const std::string& text, int x, int midY,
              Align align, const Color& colour, int tracking = 0, float glowStrength = 0.0f);

// A translucent dark glass panel with a bevelled cyan frame and corner marks (x2, y2 exclusive).
void drawPanel(Canvas& c, int x1, int y1, int x2, int y2, float alpha, const Color& line = palette::accent);
// Only the bevelled frame of a cell, drawn on the rectangle's border pixels; the inside is left alone.
void drawFrame(Canvas& c, int x1, int y1, int x2, int y2, const Color& line, float alpha = 1.0f);
// A horizontal glowing rule from x1 to x2 at y, fading at both ends.
void drawRule(Canvas& c, int x1, int x2, int y, const Color& colour, float alpha = 1.0f);

// Darkens the picture toward its edges.
void vignette(Canvas& c, float strength);

} // namespace images
