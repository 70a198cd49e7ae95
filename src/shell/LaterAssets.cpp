#include "shell/LaterAssets.h"

#include "shell/GuiImages.h"
#include "shell/WorldScene.h"
#include "stage/StageStart.h"

namespace vc {

void startWithMenuAssets(World& world) {
    createMenuImages(world);
    world.nextLaterAsset = 0;
}

namespace {

void loadPiece(World& world) {
    const int piece = world.nextLaterAsset++;
    // The scene first, then the images' pictures and the fonts.
    if (piece < worldScenePieces()) createWorldScenePiece(world, piece);
    else loadLaterGuiPiece(world, piece - worldScenePieces());
    if (world.nextLaterAsset >= worldScenePieces() + laterGuiPieces()) world.nextLaterAsset = -1;
}

} // namespace

void loadLaterAsset(World& world) {
    // The lit menu comes first: until a frame has shown the logo (fade-in alpha 2, a fade of 1),
    // the frames only draw.
    if (world.nextLaterAsset < 0 || (world.gameState == GameState::Menu && world.fade < firstLitFade)) return;
    loadPiece(world);
}

void finishLoading(World& world) {
    while (world.nextLaterAsset >= 0) loadPiece(world);
}

} // namespace vc
