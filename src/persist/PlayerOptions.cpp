#include "persist/PlayerOptions.h"

#include "stage/World.h"

namespace vc {

void loadPlayerOptions(World& world) { world.playerOptions = PlayerOptions{}; }

bool savePlayerOptions(const World&) { return false; }

} // namespace vc
