#include "bosses/Destroyer.h"

namespace vc {
void bossStage3Step(World& /*world*/) {}
} // namespace vc
