#include "stage/EnemyShips.h"

namespace vc {
void trafficStep(World& /*world*/) {}
void shipStep(World& /*world*/) {}
bool spawnFighter(World& /*world*/, float /*x*/, float /*y*/, float /*z*/, std::int8_t /*kind*/) { return false; }
} // namespace vc
