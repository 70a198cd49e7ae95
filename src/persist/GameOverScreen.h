#pragma once
#include "screens/ScreenText.h"
#include "stage/World.h"

namespace vc {

// After a game (and a won game's ending): the name entry comes, with the picture for how the
// game ended.
void enterNameEntry(World& world);
// Game over and name entry: logic once per frame, then its texts and the highlight.
void gameOverStep(World& world);
void drawGameOver(World& world);

// The grid of 40 cells: letters, digits, "_", "-", delete (38) and OK (39).
constexpr int nameGridCells = 40;
constexpr int nameGridColumns = 10;
constexpr int deleteCell = 38;
constexpr int okCell = 39;
constexpr int nameMaxLength = 12;

// The score as the tables, the service and replays count it: cut toward zero.
std::int32_t wholeScore(double score);
// The character a cell adds to the name (0 for delete and OK).
char nameGridCharacter(int cell);
// The highlight rectangle over a cell, in screen pixels.
irr::core::recti nameCellHighlight(int cell);
// Puts a final score into the local top five if it beats the last entry; true if it did.
bool insertTopScore(World& world, double finalScore);
void layoutGameOver(const World& world, ScreenTextList& texts);

} // namespace vc
