#include "persist/GameOverSaves.h"

namespace vc {
void savePlayerName(World& /*world*/) {}
void savePlayedGame(World& /*world*/) {}
void saveTopScores(World& /*world*/) {}
} // namespace vc
