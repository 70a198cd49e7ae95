/*
 * Passes each boss frame to the routine for stage 1, 3 or 5; other stages do nothing.
 */
#include "bosses/BossFight.h"

#include "bosses/Battleship.h"
#include "bosses/Destroyer.h"
#include "bosses/Station.h"

namespace vc {

void bossStep(World& world) {
    switch (world.stage) {
    case 1: bossStage1Step(world); break;
    case 3: bossStage3Step(world); break;
    case 5: bossStage5Step(world); break;
    default: break;
    }
}

} // namespace vc
