#include "screens/HighscoreScreen.h"

namespace vc {
void highscoresStep(World& /*world*/) {}
void drawHighscores(World& /*world*/) {}
} // namespace vc
