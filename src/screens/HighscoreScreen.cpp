#include "screens/HighscoreScreen.h"

#include "persist/GameOverScreen.h"
#include "screens/KeyHints.h"
#include "persist/ScoreService.h"
#include "shell/GuiImages.h"
#include "shell/MyEventReceiver.h"
#include "shell/SoundEffects.h"
#include "shell/SoundEngine.h"

#include <cstring>
#include <cwchar>
#include <string>

namespace vc {

namespace {


constexpr int onlineX = 60;
constexpr int onlineScoreX = 200;
constexpr int onlineTopY = 100;
constexpr int lineHeight = 20;
constexpr int localX = 350;
constexpr int localScoreX = 500;
constexpr int localTopY = 320;
constexpr int statsLabelX = 350;
constexpr int statsValueX = 520;
constexpr int statsTopY = 94;
// Where a row's text must end: at its next column (whose text begins with a space), or at the right
// edge of its glass panel.
constexpr int onlineNameRight = onlineScoreX;
constexpr int onlineScoreRight = 336;
constexpr int localNameRight = localScoreX;
constexpr std::size_t lineSize = sizeof(ScreenText::text) / sizeof(wchar_t);

// Names and scores are shown byte for byte, whatever the service or a save file holds; longer
// texts than a row can take are cut.
constexpr std::size_t shownTextLength = 40;

// Copies up to `length` bytes (stopping at a NUL) into out, which always ends terminated.
void widen(const char* bytes, std::size_t length, wchar_t* out, std::size_t outSize) {
    std::size_t n = 0;
    for (; n < length && n + 1 < outSize && bytes[n]; ++n)
        out[n] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[n]));
    out[n] = 0;
}

void widenShown(const std::string& text, wchar_t* out, std::size_t outSize) {
    widen(text.c_str(), text.size() < shownTextLength ? text.size() : shownTextLength, out, outSize);
}

// Cuts the end of a row's text, after its first `keep` characters, and marks the cut with "...",
// until the text drawn from x ends by `right`: a long name or an odd score from the service must
// not run into the next column or out of the panel. Without a font nothing is measured.
void fitText(irr::gui::IGUIFont* font, wchar_t (&text)[lineSize], std::size_t keep, int x, int right) {
    if (!font) return;
    const auto fits = [&] { return x + static_cast<int>(font->getDimension(text).Width) <= right; };
    if (fits()) return;
    std::size_t length = std::wcslen(text);
    // Room for the mark.
    constexpr std::size_t markRoom = lineSize - 4;
    if (length > markRoom) text[length = markRoom] = 0;
    while (length > keep) {
        --length;
        text[length] = 0;
        // Trailing spaces would only push the mark away from the name.
        while (length > keep && text[length - 1] == L' ') text[--length] = 0;
        std::wcscat(text, L"...");
        if (fits()) return;
        text[length] = 0;
    }
}

// A name the game-over grid can type: up to nameMaxLength of its characters.
bool isTypedName(const wchar_t* name) {
    std::size_t length = 0;
    for (; name[length]; ++length) {
        if (length >= static_cast<std::size_t>(nameMaxLength)) return false;
        bool typed = false;
        for (int cell = 0; cell < nameGridCells && !typed; ++cell) {
            const char c = nameGridCharacter(cell);
            typed = c != 0 && static_cast<wchar_t>(c) == name[length];
        }
        if (!typed) return false;
    }
    return true;
}

// Draws the row's letters closer together until it ends by `right`, down to a floor that keeps
// them apart: a typed name is the player's own and is never cut.
constexpr int tightestKerning = -4;
void condenseToFit(irr::gui::IGUIFont* font, ScreenText& row, int right) {
    if (!font) return;
    while (row.kerning > tightestKerning && row.x + textWidth(font, row.text, row.kerning) > right) --row.kerning;
}

// Adds "<row>- Name: <name>" at (x, y), ending by `right`: condensed when a typed name needs the
// room, cut when the name is one nobody could have typed.
void addNameRow(irr::gui::IGUIFont* font, ScreenTextList& texts, int x, int y, int row, const wchar_t* name, int right) {
    wchar_t line[lineSize];
    const int prefix = std::swprintf(line, lineSize, L"%d- Name: ", row);
    std::swprintf(line, lineSize, L"%d- Name: %ls", row, name);
    const bool typed = isTypedName(name);
    if (!typed) fitText(font, line, prefix > 0 ? static_cast<std::size_t>(prefix) : 0, x, right);
    ScreenText* added = texts.add(x, y, L"%ls", line);
    if (added && typed) condenseToFit(font, *added, right);
}

// Lines of text down the online table's place from its top; returns the y below the last.
template <int Count>
int addOnlineLines(ScreenTextList& texts, const wchar_t* const (&lines)[Count]) {
    int y = onlineTopY;
    for (const wchar_t* line : lines) {
        texts.add(onlineX, y, L"%ls", line);
        y += lineHeight;
    }
    return y;
}

void layoutOnline(World& world, ScreenTextList& texts) {
    if (!world.onlineFetched) {
        world.onlineRows = 0;
        texts.add(onlineX, onlineTopY, L"Loading...");
        return;
    }
    if (!world.onlineOk && !world.onlineSetUp) {
        world.onlineRows = 0;
        // Said plainly instead of a connection error: there is nothing to connect to.
        static const wchar_t* const notSetUpLines[] = {
            L"No online highscore table is set up.", L"To show one, start the game with",
            L"--score-service HOST:PORT, or put", L"score-service = HOST:PORT", L"in online.conf in the game folder.",
        };
        addOnlineLines(texts, notSetUpLines);
        return;
    }
    if (!world.onlineOk) {
        world.onlineRows = 0;
        static const wchar_t* const errorLines[] = {
            L"There was an error when attempting to get", L"the online highscore table.",
            L"Please check your internet connection", L"or try again.", L"You can check the list at:",
        };
        const int y = addOnlineLines(texts, errorLines);
        // The player is sent there to look the table up, so the address is shown whole, as far
        // as a line holds.
        wchar_t page[lineSize];
        widen(world.onlinePage.c_str(), world.onlinePage.size(), page, lineSize);
        texts.add(onlineX, y, L"%ls", page);
        return;
    }
    const int pieces = static_cast<int>(world.onlinePieces.size());
    world.onlineRows = pieces >= 1 ? (pieces - 1) / 3 : 0;
    const int first = world.onlineScroll;
    const int last = world.onlineRows < first + onlineRowsVisible ? world.onlineRows : first + onlineRowsVisible;
    for (int i = first; i < last; ++i) {
        const int y = onlineTopY + lineHeight * (i - first);
        const std::string& name = world.onlinePieces[static_cast<std::size_t>(3 * i + 1)];
        const std::string& points = world.onlinePieces[static_cast<std::size_t>(3 * i + 2)];
        wchar_t wideName[48];
        wchar_t widePoints[48];
        widenShown(name, wideName, 48);
        widenShown(points, widePoints, 48);
        addNameRow(world.font, texts, onlineX, y, i + 1, wideName, onlineNameRight);
        wchar_t scoreLine[lineSize];
        std::swprintf(scoreLine, lineSize, L" Score: %ls", widePoints);
        fitText(world.font, scoreLine, 8, onlineScoreX, onlineScoreRight);
        texts.add(onlineScoreX, y, L"%ls", scoreLine);
    }
}

void layoutLocal(const World& world, ScreenTextList& texts) {
    for (int i = 0; i < topTableSize; ++i) {
        const int y = localTopY + lineHeight * i;
        wchar_t name[nameSlotSize + 1];
        widen(world.topNames[i], nameSlotSize - 1, name, nameSlotSize + 1);
        addNameRow(world.font, texts, localX, y, i + 1, name, localNameRight);
        texts.add(localScoreX, y, L" Score: %d", static_cast<int>(world.topScores[i]));
    }
}

void layoutStatistics(const World& world, ScreenTextList& texts) {
    int y = statsTopY;
    texts.add(statsLabelX, y, L"- Time played:");
    texts.add(statsValueX, y, L"%d:%ls%d:%ls%d", static_cast<int>(world.statHoursPlayed),
              world.statMinutesPlayed <= 9 ? L"0" : L"", static_cast<int>(world.statMinutesPlayed),
              world.statSecondsPlayed <= 9 ? L"0" : L"", static_cast<int>(world.statSecondsPlayed));
    const struct {
        const wchar_t* label;
        std::int32_t value;
    } counters[] = {
        {L"- Times played:", world.statTimesPlayed},     {L"- Total score:", world.statTotalScore},
        {L"- Enemy ships destroyed:", world.statShipsDestroyed}, {L"- Beaten game:", world.statBeatenGame},
        {L"- Bullets shot:", world.statBulletsShot},
    };
    for (const auto& counter : counters) {
        y += lineHeight;
        texts.add(statsLabelX, y, L"%ls", counter.label);
        texts.add(statsValueX, y, L"%d", static_cast<int>(counter.value));
    }
}

} // namespace

void highscoresStep(World& world) {
    if (!world.onlineFetched) {
        world.onlineFetched = true;
        const ScoreServiceEndpoint endpoint = scoreServiceEndpoint();
        world.onlineSetUp = !endpoint.host.empty();
        world.onlinePage = endpoint.pageAddress;
        world.onlineOk = world.onlineSetUp && ScoreService::read(world.onlineReply, endpoint);
        if (world.onlineOk) world.onlinePieces = ScoreService::explode('@', world.onlineReply);
    }

    const MyEventReceiver& keys = *world.receiver;
    if (keys.isKeyPressed(KeyDown)) {
        if (world.onlineScroll < world.onlineRows - onlineRowsVisible && world.onlineScroll < 127) {
            ++world.onlineScroll;
            playEffect(world, stepBeepFile);
        }
    } else if (keys.isKeyPressed(KeyUp)) {
        if (world.onlineScroll > 0) {
            --world.onlineScroll;
            playEffect(world, stepBeepFile);
        }
    }

    // Escape (the gamepad's east button) backs out as X does.
    if (keys.isKeyPressed(KeyX) || keys.isKeyPressed(KeyEscape)) {
        playEffect(world, chooseBeepFile);
        setAlpha(world.logoImage, 255);
        setAlpha(world.menuImage, 255);
        setAlpha(world.menuCursorImage, 255);
        setAlpha(world.statsImage, 0);
        releaseScreenPicture(world, ScreenPicture::Scores);
        world.gameState = GameState::Menu;
    }
}

void layoutHighscores(World& world, ScreenTextList& texts) {
    texts.clear();
    layoutOnline(world, texts);
    layoutLocal(world, texts);
    layoutStatistics(world, texts);
}

void drawHighscores(World& world) {
    static ScreenTextList texts;
    layoutHighscores(world, texts);
    texts.draw(world.font);
    drawKeyHints(world, HintScreen::Highscores);
}

} // namespace vc
