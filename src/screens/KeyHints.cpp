#include "screens/KeyHints.h"

#include "screens/InterfaceColours.h"
#include "shell/PictureFrame.h"
#include "stage/World.h"

#include <cwchar>

namespace vc {

namespace {

constexpr int screenW = static_cast<int>(layoutWidth);
// The hints keep this far from the screen's edges when a long key name widens them.
constexpr int edgeMargin = 4;
constexpr int nameSize = 24;
// The tightest letter spacing a long line is condensed to; closer, the small font's letters touch.
constexpr int minKerning = -1;
// The most lines a screen's hints take.
constexpr int maxHintLines = 2;

// The picture lettering's place for each screen: the middle of the line, and its letter spacing.
struct HintPlace {
    int centreX, midY, kerning;
};
constexpr HintPlace footLine{screenW / 2, 452, 1};
constexpr HintPlace settingsLine{screenW / 2, 458, 1};
constexpr HintPlace victoryLine{screenW / 2, 452, 2};
// Beside the name field, under each other.
constexpr HintPlace nameEntryLines[2] = {{490, 194, 1}, {490, 212, 1}};
// In the paused banner's panel, under its title.
constexpr HintPlace pausedLine{screenW / 2, 278, 5};

// The key's name as the hints write it: Escape short, as on the keyboard.
void hintKeyName(int key, wchar_t* out) {
    if (key == KeyEscape) std::swprintf(out, nameSize, L"ESC");
    else keyName(key, out, nameSize);
}

// The four flight keys: "ARROWS" while they are the arrows, else each one, up, left, down, right.
void moveKeysName(const ActionInputs& keys, wchar_t* out, int size) {
    if (keys[MoveLeft] == KeyLeft && keys[MoveUp] == KeyUp && keys[MoveRight] == KeyRight && keys[MoveDown] == KeyDown) {
        std::swprintf(out, static_cast<std::size_t>(size), L"ARROWS");
        return;
    }
    wchar_t up[nameSize], left[nameSize], down[nameSize], right[nameSize];
    hintKeyName(keys[MoveUp], up);
    hintKeyName(keys[MoveLeft], left);
    hintKeyName(keys[MoveDown], down);
    hintKeyName(keys[MoveRight], right);
    std::swprintf(out, static_cast<std::size_t>(size), L"%ls / %ls / %ls / %ls", up, left, down, right);
}

// The wide gaps between a line's key groups, down to two spaces each.
void narrowGaps(wchar_t* text) {
    wchar_t* out = text;
    int spaces = 0;
    for (const wchar_t* in = text; *in; ++in) {
        spaces = *in == L' ' ? spaces + 1 : 0;
        if (spaces <= 2) *out++ = *in;
    }
    *out = 0;
}

// Centres the text on its place, moved in as far as a long key name needs to keep it on screen;
// a line wider than the screen first loses its wide gaps, then letter spacing down to condensed.
void place(ScreenText* text, const HintPlace& where, irr::gui::IGUIFont* font) {
    if (!text) return;
    constexpr int room = screenW - 2 * edgeMargin;
    text->kerning = where.kerning;
    int width = textWidth(font, text->text, text->kerning);
    if (width > room) {
        narrowGaps(text->text);
        width = textWidth(font, text->text, text->kerning);
    }
    while (width > room && text->kerning > minKerning) width = textWidth(font, text->text, --text->kerning);
    const int height = font ? static_cast<int>(font->getDimension(L"A").Height) : 0;
    int x = where.centreX - width / 2;
    if (x + width > screenW - edgeMargin) x = screenW - edgeMargin - width;
    if (x < edgeMargin) x = edgeMargin;
    text->x = x;
    text->y = where.midY - height / 2;
}

} // namespace

void layoutKeyHints(HintScreen screen, const ActionInputs& keys, irr::gui::IGUIFont* font, ScreenTextList& texts) {
    texts.clear();
    wchar_t up[nameSize], down[nameSize], left[nameSize], right[nameSize], fire[nameSize], pause[nameSize],
        giveUp[nameSize], moves[4 * nameSize + 16];
    hintKeyName(keys[MoveUp], up);
    hintKeyName(keys[MoveDown], down);
    hintKeyName(keys[MoveLeft], left);
    hintKeyName(keys[MoveRight], right);
    hintKeyName(keys[Fire], fire);
    hintKeyName(keys[Pause], pause);
    hintKeyName(keys[GiveUp], giveUp);
    moveKeysName(keys, moves, static_cast<int>(sizeof moves / sizeof moves[0]));
    switch (screen) {
    case HintScreen::Loading:
        place(texts.add(0, 0, L"%ls  FLY        %ls  FIRE        %ls  PAUSE        %ls  GIVE UP", moves, fire, pause,
                        giveUp),
              footLine, font);
        break;
    case HintScreen::Settings:
        place(texts.add(0, 0, L"%ls / %ls  CHOOSE      %ls / %ls  SWITCH      %ls  OPEN      %ls  BACK", up, down, left,
                        right, fire, giveUp),
              settingsLine, font);
        break;
    case HintScreen::Highscores:
        place(texts.add(0, 0, L"%ls / %ls  SCROLL THE ONLINE TABLE          %ls  BACK", up, down, fire), footLine, font);
        break;
    case HintScreen::NameEntry:
        // Enter confirms whatever the bindings: it is one of the keys no action may take.
        place(texts.add(0, 0, L"TYPE IT, OR %ls AND %ls", moves, fire), nameEntryLines[0], font);
        place(texts.add(0, 0, L"ENTER OR OK WHEN DONE"), nameEntryLines[1], font);
        break;
    case HintScreen::Victory: place(texts.add(0, 0, L"%ls  CONTINUE", fire), victoryLine, font); break;
    case HintScreen::Paused: place(texts.add(0, 0, L"PRESS %ls TO CONTINUE", pause), pausedLine, font); break;
    }
}

const ScreenTextList& drawKeyHints(const World& world, HintScreen screen, irr::u32 alpha) {
    static struct {
        bool laidOut = false;
        HintScreen screen = HintScreen::Loading;
        ActionInputs keys{};
        irr::gui::IGUIFont* font = nullptr;
        ScreenTextList texts;
        // The font takes its text as the engine's string: made once per layout, not per frame.
        irr::core::stringw lines[maxHintLines];
    } last;
    if (!world.font) {
        last.texts.clear();
        last.laidOut = false;
        return last.texts;
    }
    const ActionInputs& keys = world.playerOptions.keys.keyboard;
    if (!last.laidOut || last.screen != screen || last.keys != keys || last.font != world.font) {
        layoutKeyHints(screen, keys, world.font, last.texts);
        last.laidOut = true;
        last.screen = screen;
        last.keys = keys;
        last.font = world.font;
        for (int i = 0; i < maxHintLines; ++i) last.lines[i] = i < last.texts.size() ? last.texts[i].text : L"";
    }
    if (alpha == 0) return last.texts;
    irr::video::SColor colour = colours::heading;
    colour.setAlpha(alpha > 255 ? 255 : alpha);
    irr::gui::IGUIFont* font = world.font;
    const irr::s32 usual = font->getKerningWidth();
    for (int i = 0; i < last.texts.size() && i < maxHintLines; ++i) {
        const ScreenText& line = last.texts[i];
        font->setKerningWidth(line.kerning);
        font->draw(last.lines[i], irr::core::recti(line.x, line.y, screenW, line.y + 32), colour, false, false, nullptr);
    }
    font->setKerningWidth(usual);
    return last.texts;
}

} // namespace vc
