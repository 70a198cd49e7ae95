#include "BitmapFont.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace images {

namespace {

const Color kTopLeftMark{1.0f, 0.0f, 0.0f, 1.0f};
const Color kBottomRightMark{1.0f, 1.0f, 0.0f, 1.0f};

struct Cell {
    Glyph glyph;
    int boxStart = 0; // box's left edge relative to the pen (never right of it)
    int width = 0;
};

Cell layoutCell(TextRenderer& tr, const FontDesign& d, char ch) {
    Cell cell;
    cell.glyph = tr.glyph(d.face, d.pixelSize, static_cast<unsigned char>(ch));
    const Glyph& g = cell.glyph;
    // The outline widens the letter; the shadow does not: it may be clipped at the box's right edge,
    // which keeps the text as narrow as the face itself.
    const int inkLeft = g.left - d.outline;
    const int inkRight = g.coverage.width > 0 ? g.left + g.coverage.width + d.outline : 0;
    cell.boxStart = std::min(0, inkLeft);
    cell.width = std::max(g.advance + d.outline, inkRight) - cell.boxStart;
    return cell;
}

int lineHeight(TextRenderer& tr, const FontDesign& d) {
    return tr.ascender(d.face, d.pixelSize) + tr.descender(d.face, d.pixelSize) + 2 * d.outline + d.shadow;
}

} // namespace

int bitmapFontTextWidth(TextRenderer& tr, const FontDesign& design, const std::string& text) {
    int w = 0;
    for (char ch : text) w += layoutCell(tr, design, ch).width;
    return w;
}

Canvas makeBitmapFont(TextRenderer& tr, const FontDesign& d) {
    const int h = lineHeight(tr, d);
    const int ascent = tr.ascender(d.face, d.pixelSize) + d.outline;
    std::vector<Cell> cells;
    for (int ch = 32; ch <= 126; ++ch) cells.push_back(layoutCell(tr, d, static_cast<char>(ch)));

    // Pack the boxes in rows, one free column and row after each box for the corner marks.
    std::vector<std::pair<int, int>> origin;
    int x = 0, y = 0;
    for (const Cell& cell : cells) {
        if (x + cell.width + 1 > d.atlasWidth) {
            x = 0;
            y += h + 1;
        }
        origin.emplace_back(x, y);
        x += cell.width + 1;
    }
    Canvas c(d.atlasWidth, y + h + 1);

    const float capTop = static_cast<float>(ascent) - d.pixelSize * 0.729f;
    const float capSize = d.pixelSize * 0.729f;
    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell& cell = cells[i];
        const Glyph& g = cell.glyph;
        const int bx = origin[i].first, by = origin[i].second;
        const int penX = bx - cell.boxStart;
        const int gx = penX + g.left, gy = by + ascent - g.top;
        // Glyphs are drawn into a private canvas so that nothing spills over a neighbour's box.
        Canvas box(cell.width, h);
        if (g.coverage.width > 0) {
            const int lx = gx - bx, ly = gy - by;
            const Mask body = placed(g.coverage, cell.width, h, lx, ly);
            if (d.shadow > 0) box.drawMask(body, d.shadow, d.shadow, Color{0.0f, 0.0f, 0.03f, 0.8f});
            if (d.outline > 0) box.drawMask(dilated(body, d.outline), 0, 0, Color{0.01f, 0.02f, 0.06f, 0.9f});
            box.drawMask(body, 0, 0, [&](int, int py) {
                return mix(d.fillTop, d.fillBottom, clamp01((py + 0.5f - capTop) / capSize));
            });
        }
        c.drawCanvas(box, bx, by);
        c.at(bx, by) = kTopLeftMark;
        c.at(bx + cell.width, by + h) = kBottomRightMark;
    }
    // The engine reads the bottom-right colour from (1,0) and the background from (2,0); both lie in
    // the first box (the blank), which has no ink.
    c.at(1, 0) = kBottomRightMark;
    c.at(2, 0) = Color{};
    if (cells[0].width < 3) throw std::runtime_error("blank box too narrow for the font's colour keys");
    return c;
}

} // namespace images
