#include "bosses/Station.h"

namespace vc {
void bossStage5Step(World& /*world*/) {}
} // namespace vc
