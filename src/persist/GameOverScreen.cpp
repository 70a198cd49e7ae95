/*
 * Runs the name entry after a game, up to the return to the menu. enterNameEntry sets the state
 * and picture; then the frame step moves a cursor over a grid of characters, edits the name from
 * grid or keyboard, and leaves once a name that is not empty is confirmed. Leaving saves the name,
 * statistics, top scores and replay, submits the score, and clears it last. Drawing reads the same
 * name, score and cursor and changes none of them.
 */
#include "persist/GameOverScreen.h"

#include "persist/ReplayRecorder.h"

#include "persist/SaveFiles.h"
#include "persist/ScoreService.h"
#include "screens/KeyHints.h"
#include "shell/GuiImages.h"
#include "shell/MyEventReceiver.h"
#include "shell/SoundEffects.h"
#include "shell/SoundEngine.h"
#include "stage/GameRules.h"
#include "stage/MusicRamp.h"
#include "math/MathLib.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace vc {

namespace {

const irr::video::SColor highlightColour(90, 255, 255, 255);

constexpr float musicSettleVolume = 0.5f;

constexpr int scoreX = 300, scoreY = 106;
constexpr int nameX = 43, nameY = 187;

// Moves wrap within a row or a column, so the cell stays in 0..39: right from 9 goes to 0, up from
// 3 goes to 33.
void moveCursor(World& world) {
    const MyEventReceiver& keys = *world.receiver;
    int& cell = world.nameCursor;
    // Each key is tested in turn, so several can act in one frame.
    if (keys.isKeyPressed(KeyRight)) cell += cell % nameGridColumns <= 8 ? 1 : -9;
    if (keys.isKeyPressed(KeyLeft)) cell += cell % nameGridColumns > 0 ? -1 : 9;
    if (keys.isKeyPressed(KeyDown)) cell += cell <= 29 ? 10 : -30;
    if (keys.isKeyPressed(KeyUp)) cell += cell > 9 ? -10 : 30;
}

void deleteLast(World& world) {
    const std::size_t length = std::strlen(world.playerName);
    if (length > 0) world.playerName[length - 1] = 0;
    playEffect(world, chooseBeepFile);
}

// A full name of 12 characters refuses the new one without a beep. The terminator moves one place
// along, so the buffer needs 13 bytes.
void append(World& world, char character) {
    const std::size_t length = std::strlen(world.playerName);
    if (length >= static_cast<std::size_t>(nameMaxLength)) return;
    world.playerName[length] = character;
    world.playerName[length + 1] = 0;
    playEffect(world, chooseBeepFile);
}

void editName(World& world) {
    if (world.nameCursor == deleteCell) deleteLast(world);
    else append(world, nameGridCharacter(world.nameCursor));
}

// What was typed on the keyboard: characters, Backspace, and Enter to confirm (Alt+Enter, the
// full-screen switch, never reaches the screens). True when the name was confirmed.
bool typedName(World& world) {
    const MyEventReceiver& keys = *world.receiver;
    // Text goes in before Backspace and Enter are looked at, so Enter confirms a name that
    // includes characters typed in the same frame.
    for (int i = 0; i < keys.typedCount(); ++i) append(world, keys.typedText()[i]);
    if (keys.isKeyPressed(keyBackspace)) deleteLast(world);
    return keys.isKeyPressed(keyReturn) && world.playerName[0] != 0;
}

void leaveScreen(World& world) {
    world.receiver->setTextEntry(false);
    playEffect(world, chooseBeepFile);
    // A player who leaves early may cut short the rise in gameOverStep, so quieter music is set
    // straight to musicVolume here; music already at or above it is left alone.
    if (world.musicOn && volumeOf(world.menuMusic) < musicVolume) setVolumeOf(world.menuMusic, musicVolume);
    world.gameState = GameState::Menu;
    writePlayerName(world);
    addPlayedGame(world);
    writeStats(world);
    setAlpha(world.gameFinishedImage, 0);
    releaseScreenPicture(world, ScreenPicture::GameOver);
    world.fade = 127;
    holdScreenPicture(world, ScreenPicture::Logo);
    setAlpha(world.logoImage, 255);
    setAlpha(world.menuCursorImage, 255);
    setAlpha(world.menuImage, 255);
    world.moveStep = irr::core::vector3df(0, 0, 0);
    world.powerCharge = 0;
    world.menuLeaving = false;
    if (insertTopScore(world, world.score)) writeScores(world);
    char scoreText[16];
    std::snprintf(scoreText, sizeof scoreText, "%d", static_cast<int>(wholeScore(world.score)));
    if (world.replayRecorder) world.replayRecorder->saveGame(world);
    // The replay goes only with an accepted submission: the service keeps none for a score it
    // does not hold. Whatever becomes of it, the player sees nothing of it.
    if (ScoreService::write(world.playerName, scoreText) && world.replayRecorder)
        ScoreService::uploadReplay(world.playerName, scoreText, world.replayRecorder->lastReplayBytes());
    // Cleared last, as the top table and the score text above are both made from it.
    world.score = 0;
}

} // namespace

std::int32_t wholeScore(double score) { return static_cast<std::int32_t>(score); }

char nameGridCharacter(int cell) {
    if (cell >= 0 && cell <= 25) return static_cast<char>('a' + cell);
    if (cell >= 26 && cell <= 35) return static_cast<char>('0' + (cell - 26));
    if (cell == 36) return '_';
    if (cell == 37) return '-';
    return 0;
}

// The rectangles widen by a pixel per column because the right edge steps by 48 and the left by
// 47. OK, cell 39, is row 3, column 9: x runs from 62 + 423 + 15 = 500 to 102 + 432 + 15 + 10 =
// 559, y from 413 to 453.
irr::core::recti nameCellHighlight(int cell) {
    const int row = cell / nameGridColumns;
    const int col = cell % nameGridColumns;
    const int lastColumnShift = col == 9 ? 15 : 0;
    const int x1 = 62 + 47 * col + lastColumnShift;
    const int y1 = 272 + 47 * row;
    const int x2 = 102 + 48 * col + lastColumnShift + (cell == okCell ? 10 : 0);
    const int y2 = 312 + 47 * row;
    return irr::core::recti(x1, y1, x2, y2);
}

// The new score overwrites the last entry and climbs past smaller ones, the names moving along.
// With 500, 400, 300, 200, 100 in the table, a score of 350 ends third and 100 drops out. Equal
// scores do not swap, so the older entry stays ahead.
bool insertTopScore(World& world, double finalScore) {
    const int last = topTableSize - 1;
    if (!(finalScore > world.topScores[last])) return false;
    world.topScores[last] = wholeScore(finalScore);
    int i = last;
    while (i > 0 && world.topScores[i] > world.topScores[i - 1]) {
        std::swap(world.topScores[i], world.topScores[i - 1]);
        char held[nameSlotSize];
        std::memcpy(held, world.topNames[i], nameSlotSize);
        std::memcpy(world.topNames[i], world.topNames[i - 1], nameSlotSize);
        std::memcpy(world.topNames[i - 1], held, nameSlotSize);
        --i;
    }
    // The whole slot is zeroed and at most nameSlotSize - 1 bytes are copied, so the name ends in
    // a zero and no tail of the former name remains.
    std::memset(world.topNames[i], 0, nameSlotSize);
    const std::size_t length = strnlen(world.playerName, nameSlotSize - 1);
    std::memcpy(world.topNames[i], world.playerName, length);
    return true;
}

void enterNameEntry(World& world) {
    world.gameState = GameState::GameOver;
    holdScreenPicture(world, world.ending.won ? ScreenPicture::GameWon : ScreenPicture::GameOver);
    // Cleared once the picture is chosen, so that a win does not carry over to the next name
    // entry.
    world.ending.won = false;
}

void gameOverStep(World& world) {
    if (world.musicOn) raiseTrack(world.menuMusic, world.frameTime, musicSettleVolume);
    setAlpha(world.gameFinishedImage, 255);
    // From the next key on, the keyboard types the name too.
    world.receiver->setTextEntry(true);

    // Comparing positions means that right and left pressed in one frame cancel out without a
    // beep.
    const int before = world.nameCursor;
    moveCursor(world);
    if (world.nameCursor != before) playEffect(world, stepBeepFile);
    if (typedName(world)) return leaveScreen(world);

    if (!world.receiver->isKeyPressed(KeyX)) return;
    if (world.nameCursor != okCell)
        editName(world);
    else if (world.playerName[0] != 0)
        leaveScreen(world);
}

void layoutGameOver(const World& world, ScreenTextList& texts) {
    texts.clear();
    texts.add(scoreX, scoreY, L"%d", static_cast<int>(wholeScore(world.score)));
    wchar_t name[nameSlotSize];
    std::size_t n = 0;
    // Going through unsigned char keeps bytes above 127 from being sign-extended into wrong wide
    // characters.
    for (; n + 1 < static_cast<std::size_t>(nameSlotSize) && world.playerName[n]; ++n)
        name[n] = static_cast<wchar_t>(static_cast<unsigned char>(world.playerName[n]));
    name[n] = 0;
    texts.add(nameX, nameY, L"%ls", name);
}

void drawGameOver(World& world) {
    static ScreenTextList texts;
    layoutGameOver(world, texts);
    texts.draw(world.font2);
    drawKeyHints(world, HintScreen::NameEntry);
    world.driver->draw2DRectangle(highlightColour, nameCellHighlight(world.nameCursor));
}

} // namespace vc
