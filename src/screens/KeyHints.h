#pragma once
// The lines at the foot of the screens that name the keys to press. They are written by the game,
// not drawn into the pictures, so they name the keys the player has bound.
#include "screens/ScreenText.h"
#include "shell/GameActions.h"

#include <cstdint>

namespace vc {

struct World;

enum class HintScreen : std::uint8_t { Loading, Settings, Highscores, NameEntry, Victory, Paused };

// Lays out the screen's hints for the keyboard keys `keys` (in the actions' order), centred with
// the font as the pictures' lettering was.
void layoutKeyHints(HintScreen screen, const ActionInputs& keys, irr::gui::IGUIFont* font, ScreenTextList& texts);

// Writes the screen's hints with the world's small font at the given strength (0 to 255). The
// lines are laid out again only when the screen, the bindings or the font changed since the last
// call, so a frame with nothing new writes no text. Gives the lines as they were laid out.
const ScreenTextList& drawKeyHints(const World& world, HintScreen screen, irr::u32 alpha = 255);

} // namespace vc
