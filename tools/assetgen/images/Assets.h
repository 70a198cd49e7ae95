#pragma once
#include <string>
#include <vector>

#include "Raster.h"
#include "TextRenderer.h"

namespace images {

// One finished file: its name under resources/ and its picture.
struct Asset {
    std::string name;
    Canvas picture;
    bool jpeg = false;
};

void addScreens(TextRenderer& tr, std::vector<Asset>& out);   // logo, loading, scores, settings, name entry, victory, credits
void addMenuParts(TextRenderer& tr, std::vector<Asset>& out); // menu items, highlight, on/off mark
void addBanners(TextRenderer& tr, std::vector<Asset>& out);   // stage banners, stage clear, paused
void addSprites(TextRenderer& tr, std::vector<Asset>& out);   // flames and weapon icons
void addSkyBoxes(std::vector<Asset>& out);
void addFonts(TextRenderer& tr, std::vector<Asset>& out);

} // namespace images
