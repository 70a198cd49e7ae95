#include "Assets.h"
#include "BitmapFont.h"

namespace images {

// font.png: the HUD and the score screen, narrow enough that "- Enemy ships destroyed:" ends
// before the value column. font2.PNG: the larger lettering of the name entry.
FontDesign smallFontDesign() {
    return FontDesign{face::condensedBold, 12, 0, 1, Color{1, 1, 1, 1}, Color{0.80f, 0.90f, 1.0f, 1}, 256};
}

FontDesign largeFontDesign() {
    return FontDesign{face::sansBold, 24, 1, 1, Color{1, 1, 1, 1}, Color{0.72f, 0.88f, 1.0f, 1}, 512};
}

void addFonts(TextRenderer& tr, std::vector<Asset>& out) {
    out.push_back({"font.png", makeBitmapFont(tr, smallFontDesign())});
    out.push_back({"font2.PNG", makeBitmapFont(tr, largeFontDesign())});
}

} // namespace images
