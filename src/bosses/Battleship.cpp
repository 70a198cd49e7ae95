#include "bosses/Battleship.h"

namespace vc {
void bossStage1Step(World& /*world*/) {}
} // namespace vc
