/*
 * Gives a fighter's values by its kind, or by number and wave.
 */
#pragma once
#include <cstdint>

namespace vc {
std::int8_t setHP(std::int8_t kind);
std::int8_t setReloading(std::int8_t kind);
double setY(std::int8_t n, std::int32_t w);
std::int8_t setKind(std::int8_t n, std::int32_t w);
} // namespace vc
