#include "shell/MenuScreen.h"

namespace vc {
void menuStep(World& /*world*/) {}
void settingsStep(World& /*world*/) {}
} // namespace vc
