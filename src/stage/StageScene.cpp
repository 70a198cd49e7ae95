#include "stage/StageScene.h"

#include "bosses/BossMeshes.h"
#include "shell/GuiImages.h"
#include "shell/LargeBlocks.h"
#include "shell/StageSkies.h"

namespace vc {

void showStageScene(World& world, int stage) {
    // The boss first: leaving a boss's stage frees its meshes before the next sky is read.
    holdBossMeshesOf(world, stage);
    showStageSky(world, stage);
    holdStageBanner(world, stage);
    giveFreedPagesBack();
}

} // namespace vc
