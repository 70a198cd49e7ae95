/*
 * Draws the lettered pictures for the start of a stage, its end and the pause, and appends them to
 * the caller's list as PNG assets. Each builder sizes a new canvas from the layout constants, lays
 * down a band or panel, then letters over it, so the backdrop has to come first. The builders
 * share no state beyond the text renderer passed through them.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "Assets.h"
#include "ScreenLayout.h"
#include "Style.h"

namespace images {

namespace {

using namespace layout;

// A dark band across the picture, fading out to the sides, with glowing rules along its edges.
void band(Canvas& c, int top, int bottom, const Color& line) {
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < c.width; ++x) {
            const float u = (x + 0.5f) / c.width;
            // Both factors are 1 from 18% to 82% of the width; 9% in from either side one drops to
            // 0.5, giving an opacity of 0.36.
            const float ends = smoothstep(0.0f, 0.18f, u) * smoothstep(0.0f, 0.18f, 1.0f - u);
            c.blend(x, y, palette::glass, 0.72f * ends);
        }
    drawRule(c, 0, c.width, top, line, 0.9f);
    // The bottom bound is exclusive, so this rule lies on the last filled row.
    drawRule(c, 0, c.width, bottom - 1, line, 0.9f);
}

Canvas stageBanner(TextRenderer& tr, int stage) {
    // Stages count from 1 but the tables from 0; taking the margin off twice centres a picture
    // placed at that offset.
    const int w = screenW - 2 * stageX[stage - 1], h = screenH - 2 * stageY[stage - 1];
    Canvas c(w, h);
    band(c, 14, h - 14, palette::accent);
    drawChromeText(c, tr, face::sansBold, 50, "STAGE " + std::to_string(stage), w / 2, h / 2 - 8, Align::Centre, 8,
                   palette::flame, 1.0f);
    drawLabel(c, tr, face::condensedBold, 14, "GET READY", w / 2, h - 32, Align::Centre, palette::heading, 6, 0.4f);
    return c;
}

Canvas stageEnd(TextRenderer& tr) {
    Canvas c(screenW, stageEndH);
    band(c, 16, stageEndH - 16, palette::flame);
    drawChromeText(c, tr, face::sansBold, 48, "STAGE CLEAR", screenW / 2, stageEndH / 2 - 6, Align::Centre, 6,
                   palette::flame, 1.2f);
    drawLabel(c, tr, face::condensedBold, 14, "SECTOR SECURED", screenW / 2, stageEndH - 31, Align::Centre,
              palette::heading, 6, 0.4f);
    return c;
}

Canvas paused(TextRenderer& tr) {
    const int w = screenW - 2 * pausedX, h = screenH - 2 * pausedY;
    Canvas c(w, h);
    drawPanel(c, 20, 24, w - 20, h - 24, 0.7f);
    drawChromeText(c, tr, face::sansBold, 48, "PAUSED", w / 2, h / 2 - 12, Align::Centre, 10, palette::accent, 1.0f);
    return c;
}

} // namespace

void addBanners(TextRenderer& tr, std::vector<Asset>& out) {
    for (int stage = 1; stage <= 5; ++stage)
        out.push_back({"stage" + std::to_string(stage) + ".png", stageBanner(tr, stage)});
    out.push_back({"stageend.png", stageEnd(tr)});
    out.push_back({"paused.png", paused(tr)});
}

} // namespace images
