#include "stage/PlayFrame.h"

namespace vc {
void playStep(World& /*world*/) {}
} // namespace vc
