#pragma once
// The game's music, composed as scores.
#include "Score.h"

namespace audiogen {

Score menuSong();  // "Defenestration": the menu and game-over loop, slow and airy
Score stageSong(); // "Redistributable Framework": the stages, driving
Score bossSong();  // "Get In The Car": the boss fights, relentless
Score finishJingle();

} // namespace audiogen
