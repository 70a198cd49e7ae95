#include "shell/DisplayMode.h"

#include "stage/World.h"

namespace vc {

void applyDisplayOptions(World&) {}

} // namespace vc
