#include "stage/ShipKinds.h"

namespace vc {
std::int8_t setHP(std::int8_t /*kind*/) { return 5; }
std::int8_t setReloading(std::int8_t /*kind*/) { return -1; }
double setY(std::int8_t /*n*/, std::int32_t /*w*/) { return -2.0; }
std::int8_t setKind(std::int8_t /*n*/, std::int32_t /*w*/) { return 0; }
} // namespace vc
