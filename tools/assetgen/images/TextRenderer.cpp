/*
 * Turns text into coverage masks with FreeType. line renders its characters one by one through
 * glyph, sizes the mask from their advances and the face's metrics, and then copies them in along
 * a moving pen. Each of these calls goes through Impl::face, which opens a font on first use and
 * keeps it until the renderer is destroyed.
 */
#include "TextRenderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace images {

struct TextRenderer::Impl {
    FT_Library library = nullptr;
    std::map<std::string, FT_Face> faces;

    // One FT_Face per path serves all sizes, so the size has to be set again on every call, even
    // for a cached face.
    FT_Face face(const char* path, int pixelSize) {
        auto it = faces.find(path);
        if (it == faces.end()) {
            FT_Face f = nullptr;
            if (FT_New_Face(library, path, 0, &f) != 0)
                throw std::runtime_error(std::string("cannot open font ") + path);
            it = faces.emplace(path, f).first;
        }
        if (FT_Set_Pixel_Sizes(it->second, 0, static_cast<FT_UInt>(pixelSize)) != 0)
            throw std::runtime_error(std::string("cannot size font ") + path);
        return it->second;
    }
};

TextRenderer::TextRenderer() : impl_(new Impl) {
    if (FT_Init_FreeType(&impl_->library) != 0) {
        // The destructor does not run for an object whose constructor throws, so impl_ must be
        // released here.
        delete impl_;
        throw std::runtime_error("cannot start FreeType");
    }
}

TextRenderer::~TextRenderer() {
    // Faces belong to the library and have to be closed before it.
    for (auto& entry : impl_->faces) FT_Done_Face(entry.second);
    FT_Done_FreeType(impl_->library);
    delete impl_;
}

Glyph TextRenderer::glyph(const char* facePath, int pixelSize, char32_t ch) {
    FT_Face f = impl_->face(facePath, pixelSize);
    if (FT_Load_Char(f, ch, FT_LOAD_RENDER) != 0) throw std::runtime_error("cannot render a glyph");
    // FreeType reuses this slot for the next character loaded from the face, so everything needed
    // is copied into the Glyph.
    const FT_GlyphSlot slot = f->glyph;
    Glyph g;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    // Advances are in 1/64 pixel; adding 32 rounds to the nearest: 620 (9.69 pixels) becomes 10.
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    const FT_Bitmap& bm = slot->bitmap;
    g.coverage = Mask(static_cast<int>(bm.width), static_cast<int>(bm.rows));
    // Rows are pitch bytes apart, which may be more than the bitmap's width.
    for (int y = 0; y < static_cast<int>(bm.rows); ++y)
        for (int x = 0; x < static_cast<int>(bm.width); ++x)
            g.coverage.ref(x, y) = bm.buffer[y * bm.pitch + x] / 255.0f;
    return g;
}

int TextRenderer::ascender(const char* facePath, int pixelSize) {
    FT_Face f = impl_->face(facePath, pixelSize);
    // Rounds up, so no partial row is lost: 1190 / 64 = 18.6 becomes 19.
    return static_cast<int>((f->size->metrics.ascender + 63) >> 6);
}

int TextRenderer::descender(const char* facePath, int pixelSize) {
    FT_Face f = impl_->face(facePath, pixelSize);
    // FreeType gives the descender as a negative number below the baseline, hence the sign change.
    return static_cast<int>((-f->size->metrics.descender + 63) >> 6);
}

TextLine TextRenderer::line(const char* facePath, int pixelSize, const std::string& text, int tracking, int pad) {
    std::vector<Glyph> glyphs;
    int width = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Each byte is taken as one code point, so the text is read as Latin-1, not UTF-8. The
        // unsigned cast keeps bytes above 127 from turning negative.
        glyphs.push_back(glyph(facePath, pixelSize, static_cast<unsigned char>(text[i])));
        width += glyphs.back().advance + (i + 1 < text.size() ? tracking : 0);
    }
    const int asc = ascender(facePath, pixelSize);
    const int desc = descender(facePath, pixelSize);
    TextLine out;
    out.ascent = asc + pad;
    out.mask = Mask(width + 2 * pad + 2, asc + desc + 2 * pad);
    int pen = pad;
    for (const Glyph& g : glyphs) {
        for (int y = 0; y < g.coverage.height; ++y) {
            for (int x = 0; x < g.coverage.width; ++x) {
                const int tx = pen + g.left + x;
                const int ty = out.ascent - g.top + y;
                if (tx < 0 || ty < 0 || tx >= out.mask.width || ty >= out.mask.height) continue;
                float& d = out.mask.ref(tx, ty);
                // Neighbouring glyphs may overlap; their coverage adds up but stops at 1.
                d = std::min(1.0f, d + g.coverage.at(x, y));
            }
        }
        pen += g.advance + tracking;
    }
    return out;
}

} // namespace images
