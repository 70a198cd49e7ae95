#include "bosses/BossFight.h"

namespace vc {
void bossStep(World& /*world*/) {}
} // namespace vc
