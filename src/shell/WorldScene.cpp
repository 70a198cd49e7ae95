#include "shell/WorldScene.h"

namespace vc {
void createWorldScene(World& /*world*/) {}
} // namespace vc
