// Makes every 2D picture and both bitmap fonts of the game into the folder given as the only argument.
#include <cstdio>
#include <exception>
#include <string>
#include <thread>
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
        // The sky boxes need no lettering: they are made on a second thread while the rest is drawn.
        std::vector<images::Asset> skies;
        std::exception_ptr skyFailure;
        std::thread skyThread([&] {
            try {
                images::addSkyBoxes(skies);
            } catch (...) {
                skyFailure = std::current_exception();
            }
        });
        std::vector<images::Asset> assets;
        try {
            images::TextRenderer text;
            images::addScreens(text, assets);
            images::addMenuParts(text, assets);
            images::addBanners(text, assets);
            images::addSprites(text, assets);
            images::addFonts(text, assets);
        } catch (...) {
            skyThread.join();
            throw;
        }
        skyThread.join();
        if (skyFailure) std::rethrow_exception(skyFailure);
        assets.insert(assets.end(), skies.begin(), skies.end());
        const std::string folder = argv[1];
        for (const images::Asset& a : assets) {
            const assetkit::Image img = a.picture.toImage();
            assetkit::writeFileIfChanged(folder + "/" + a.name,
                                         a.jpeg ? assetkit::encodeJpeg(img, 90) : assetkit::encodePng(img, true, 6));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmor-assetgen-images: %s\n", e.what());
        return 1;
    }
    return 0;
}
