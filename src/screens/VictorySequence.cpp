/*
 * Runs the ending as a small state machine kept in world.ending: the current part, the clock of
 * milliseconds spent in it, the credits' position and the two pictures. beginVictory fills this in
 * and must come first. After that victoryStep adds each frame's time and decides when the part
 * changes, while drawVictory reads the same state to choose a picture and its strength. The last
 * part removes the pictures and passes control to the name entry.
 */
#include "screens/VictorySequence.h"

#include "persist/GameOverScreen.h"
#include "screens/KeyHints.h"
#include "shell/GuiImages.h"
#include "shell/LargeBlocks.h"
#include "shell/MyEventReceiver.h"
#include "shell/PictureFrame.h"
#include "stage/MusicRamp.h"

namespace vc {

namespace {

// Where the figures are written with font2: one row each, beside the labels of the picture.
constexpr int valueX = 372;
constexpr int rowY[4] = {188, 233, 278, 323};

constexpr int screenWidth = static_cast<int>(layoutWidth);
constexpr int screenHeight = static_cast<int>(layoutHeight);

// Strengths above 1 do arrive: the fade-in's ratio keeps growing after 1200 ms, and unclamped it
// would give more than 255. 600 ms into the fade-in the strength is 0.5, so the alpha is 127.
irr::u32 alphaOf(double strength) {
    if (strength <= 0) return 0;
    if (strength >= 1) return 255;
    return static_cast<irr::u32>(strength * 255);
}

// The clock restarts at 0 instead of carrying over the time a long frame overshot, so the next
// part gets its full length.
void enterPart(World& world, VictoryPart part) {
    world.ending.part = part;
    world.ending.clock = 0;
}

irr::video::ITexture* readPicture(World& world, const char* file) {
    FlatPictures flat(world.driver);
    return world.driver->getTexture(file);
}

// Clears the caller's pointer as well, since the drawing code tests it for null and must not reach
// a removed texture.
void dropPicture(World& world, irr::video::ITexture*& picture) {
    if (picture) world.driver->removeTexture(picture);
    picture = nullptr;
}

// The ending's pictures go, and the name entry comes, as after a lost game.
void handOver(World& world) {
    dropPicture(world, world.ending.victoryPicture);
    dropPicture(world, world.ending.creditsPicture);
    giveFreedPagesBack();
    enterNameEntry(world);
}

// A fresh press of the fire key: not one held since the fight, nor a held key's repeats.
bool skipPressed(World& world) {
    // fireWasUp is read before it is updated, so a press counts only if an earlier frame already
    // found the key up.
    const MyEventReceiver& keys = *world.receiver;
    const bool pressed = world.ending.fireWasUp && keys.isKeyPressed(KeyX);
    if (!keys.isKeyDown(KeyX)) world.ending.fireWasUp = true;
    return pressed;
}

// How strongly the part's picture shows at its clock, 0 to 1.
double strengthOf(const World::Ending& ending) {
    switch (ending.part) {
    case VictoryShown: return ending.clock / victoryFadeInMs;
    case VictoryLeaving:
    case EndingLeaving: return 1 - ending.clock / endingFadeMs;
    default: return 1;
    }
}

void drawCredits(World& world, irr::u32 alpha) {
    irr::video::ITexture* strip = world.ending.creditsPicture;
    if (!strip || alpha == 0) return;
    // Only the rows on screen are drawn.
    const int top = static_cast<int>(world.ending.creditsTop);
    // With top at 200, rows 0 to 280 go at y 200; with top at -100, rows 100 to 580 go at y 0. At
    // rest, top is -490 and the strip ends first, leaving rows 490 to 760.
    const int firstRow = top < 0 ? -top : 0;
    const int lastRow = screenHeight - top < creditsHeight ? screenHeight - top : creditsHeight;
    if (lastRow <= firstRow) return;
    const irr::core::recti rows(0, firstRow, screenWidth, lastRow);
    world.driver->draw2DImage(strip, irr::core::position2di(0, top + firstRow), rows, nullptr,
                              irr::video::SColor(alpha, 255, 255, 255), true);
}

void drawVictoryScreen(World& world, irr::u32 alpha) {
    if (alpha == 0) return;
    if (world.ending.victoryPicture) {
        const irr::core::recti whole(0, 0, screenWidth, screenHeight);
        world.driver->draw2DImage(world.ending.victoryPicture, irr::core::position2di(0, 0), whole, nullptr,
                                  irr::video::SColor(alpha, 255, 255, 255), true);
    }
    drawKeyHints(world, HintScreen::Victory, alpha);
    if (!world.font2) return;
    static ScreenTextList texts;
    layoutVictory(world, texts);
    const irr::video::SColor colour(alpha, 255, 255, 255);
    // Only the rectangle's upper-left corner places the text; with no centring and a null clip,
    // its other corner cuts nothing off.
    for (int i = 0; i < texts.size(); ++i) {
        const ScreenText& text = texts[i];
        world.font2->draw(text.text, irr::core::recti(text.x, text.y, screenWidth, text.y + 64), colour, false, false,
                          nullptr);
    }
}

} // namespace

void beginVictory(World& world) {
    world.gameState = GameState::Victory;
    enterPart(world, VictoryShown);
    world.ending.fireWasUp = false;
    // Just below the bottom edge, so no row shows until the roll moves it up.
    world.ending.creditsTop = screenHeight;
    world.ending.victoryPicture = readPicture(world, victoryPictureFile);
    world.ending.creditsPicture = readPicture(world, creditsPictureFile);
}

// Each part lasts its time or until skipped, and a frame moves on by at most one part: however
// long a frame, the ending always goes on, and always reaches the name entry.
void victoryStep(World& world) {
    World::Ending& ending = world.ending;
    if (world.musicOn) raiseTrack(world.menuMusic, world.frameTime);
    ending.clock += world.frameTime;
    const bool skip = skipPressed(world);
    switch (ending.part) {
    case VictoryShown:
        // Unskipped, the screen leaves after 1200 + 10000 = 11200 ms. The lock ends at 800 ms, so
        // a press can already count during the fade-in.
        if (ending.clock >= victoryFadeInMs + victoryShownMs || (skip && ending.clock >= victorySkipLockMs))
            enterPart(world, VictoryLeaving);
        break;
    case VictoryLeaving:
        if (ending.clock >= endingFadeMs) enterPart(world, CreditsRolling);
        break;
    case CreditsRolling: {
        // The position is worked out from the part's clock, not added up frame by frame, so the
        // frame rate doesn't change the roll's speed.
        const double top = screenHeight - ending.clock * creditsRollRate;
        ending.creditsTop = top > creditsRestTop ? top : creditsRestTop;
        // Negative while still rolling. The way to rest is 480 + 490 = 970 pixels, about 17636 ms,
        // so the part ends by itself at about 21136 ms.
        const double restingFor = ending.clock - (screenHeight - creditsRestTop) / creditsRollRate;
        if (restingFor >= creditsRestMs || skip) enterPart(world, EndingLeaving);
        break;
    }
    // EndingLeaving. creditsTop is left alone here, so skipped credits fade where they stood.
    default:
        if (ending.clock >= endingFadeMs) handOver(world);
        break;
    }
}

void drawVictory(World& world) {
    const irr::u32 alpha = alphaOf(strengthOf(world.ending));
    // Relies on the order of VictoryPart: the two parts that show the victory screen come before
    // the credits' parts.
    if (world.ending.part <= VictoryLeaving) {
        drawVictoryScreen(world, alpha);
    } else {
        drawCredits(world, alpha);
    }
}

void layoutVictory(const World& world, ScreenTextList& texts) {
    texts.clear();
    texts.add(valueX, rowY[0], L"%d", static_cast<int>(wholeScore(world.score)));
    texts.add(valueX, rowY[1], L"%d", static_cast<int>(world.statShipsDestroyed - world.ending.killsAtGameStart));
    // playTime is in ms and the division drops the rest: 125000 gives 2:05, and 3725000 gives
    // 1:02:05.
    const int seconds = world.playTime / 1000;
    if (seconds >= 3600) {
        texts.add(valueX, rowY[2], L"%d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    } else {
        texts.add(valueX, rowY[2], L"%d:%02d", seconds / 60, seconds % 60);
    }
    texts.add(valueX, rowY[3], L"%d", static_cast<int>(world.statBeatenGame));
}

} // namespace vc
