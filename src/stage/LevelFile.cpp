#include "stage/LevelFile.h"

namespace vc {
void loadLevel(World& /*world*/, int /*stageNumber*/) {}
} // namespace vc
