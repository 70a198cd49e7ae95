#include "screens/Hud.h"

namespace vc {
void drawHud(World& /*world*/) {}
} // namespace vc
