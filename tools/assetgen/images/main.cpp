// Makes every 2D picture and both bitmap fonts of the game into the folder given as the only argument.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "Assets.h"
#include "ImageFile.h"
#include "OutputFile.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
        return 2;
    }
    try {
        images::TextRenderer text;
        std::vector<images::Asset> assets;
        images::addScreens(text, assets);
        images::addMenuParts(text, assets);
        images::addBanners(text, assets);
        images::addSprites(text, assets);
        images::addFonts(text, assets);
        images::addSkyBoxes(assets);
        const std::string folder = argv[1];
        for (const images::Asset& a : assets) {
            const assetkit::Image img = a.picture.toImage();
            assetkit::writeFileIfChanged(folder + "/" + a.name,
                                         a.jpeg ? assetkit::encodeJpeg(img, 90) : assetkit::encodePng(img, true));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmor-assetgen-images: %s\n", e.what());
        return 1;
    }
    return 0;
}
