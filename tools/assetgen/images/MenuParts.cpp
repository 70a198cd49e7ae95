#include <algorithm>
#include <cmath>

#include "Assets.h"
#include "ScreenLayout.h"
#include "Style.h"

namespace images {

namespace {

using namespace layout;

// menu01: the four items, framed; each frame's inside is see-through so the highlight under it shows.
Canvas menuItems(TextRenderer& tr) {
    Canvas c(menuW, menuH);
    drawPanel(c, 0, 0, menuW, menuH, 0.45f, palette::accentDim);
    const char* items[4] = {"START GAME", "HIGHSCORES", "SETTINGS", "QUIT"};
    for (int i = 0; i < 4; ++i) {
        const int x = menuItemX[i] - menuX, y = menuItemY[i] - menuY;
        c.clear(x, y, x + highlightW, y + highlightH);
        drawFrame(c, x, y, x + highlightW, y + highlightH, palette::accent);
        drawLabel(c, tr, face::sansBold, 14, items[i], x + highlightW / 2, y + highlightH / 2, Align::Centre,
                  palette::text, 1);
    }
    return c;
}

// menu02: the highlight, a warm glowing plate that fills one frame.
Canvas highlight() {
    Canvas c(highlightW, highlightH);
    c.paint([](int x, int y) {
        const float u = (x + 0.5f) / highlightW, v = (y + 0.5f) / highlightH;
        const float across = 0.55f + 0.45f * std::sin(u * 3.14159265f); // brighter in the middle
        Color col = mix(Color{1.0f, 0.62f, 0.22f, 1}, Color{0.62f, 0.16f, 0.02f, 1}, smoothstep(0.0f, 1.0f, v));
        col = scaled(col, 0.55f + 0.45f * across);
        if (y == 1) col = mix(col, Color{1.0f, 0.9f, 0.7f, 1}, 0.7f); // a glint along the top
        col.a = 0.92f;
        return col;
    });
    return c;
}

// menu03: the on/off mark, a lit lamp that fills one cell of the chosen column.
Canvas mark() {
    Canvas c(markW, markH);
    c.paint([](int x, int y) {
        const float u = (x + 0.5f) / markW - 0.5f, v = (y + 0.5f) / markH - 0.5f;
        const float glow = std::exp(-(u * u * 4.0f + v * v * 6.0f));
        Color col = mix(Color{0.05f, 0.45f, 0.25f, 1}, Color{0.6f, 1.0f, 0.7f, 1}, glow);
        col.a = 0.85f;
        // Inset edge: a darker border line so the cell frame on top reads cleanly.
        if (x < 2 || y < 2 || x >= markW - 2 || y >= markH - 2) col = scaled(col, 0.5f);
        return col;
    });
    return c;
}

} // namespace

void addMenuParts(TextRenderer& tr, std::vector<Asset>& out) {
    out.push_back({"menu01.png", menuItems(tr)});
    out.push_back({"menu02.png", highlight()});
    out.push_back({"menu03.png", mark()});
}

} // namespace images
