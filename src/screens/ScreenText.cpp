/*
 * Measures, collects and draws 2D texts: add fills the next free slot, and draw later writes the
 * slots in that order. Both textWidth and draw restore the font's kerning, so other users of the
 * font see no change.
 */
#include "screens/ScreenText.h"

#include <cstdarg>
#include <cwchar>

namespace vc {

namespace {
// Texts are written from their corner outward; the rectangle only has to be large enough.
constexpr int textBoxWidth = 640;
constexpr int textBoxHeight = 64;
} // namespace

int textWidth(irr::gui::IGUIFont* font, const wchar_t* text, int kerning) {
    if (!font) return 0;
    const irr::s32 usual = font->getKerningWidth();
    font->setKerningWidth(kerning);
    const int width = static_cast<int>(font->getDimension(text).Width);
    font->setKerningWidth(usual);
    return width;
}

ScreenText* ScreenTextList::add(int x, int y, const wchar_t* format, ...) {
    if (count >= capacity) return nullptr;
    ScreenText& item = items[count++];
    item.x = x;
    item.y = y;
    va_list args;
    va_start(args, format);
    // The limit counts wide characters, 128 with the terminator, not bytes.
    std::vswprintf(item.text, sizeof item.text / sizeof item.text[0], format, args);
    va_end(args);
    // Slots are reused after clear, so an old kerning must not survive; callers set theirs through
    // the returned pointer.
    item.kerning = 0;
    return &item;
}

void ScreenTextList::draw(irr::gui::IGUIFont* font) const {
    if (!font) return;
    const irr::video::SColor white(255, 255, 255, 255);
    const irr::s32 usual = font->getKerningWidth();
    for (int i = 0; i < count; ++i) {
        const ScreenText& item = items[i];
        font->setKerningWidth(item.kerning);
        font->draw(item.text, irr::core::recti(item.x, item.y, item.x + textBoxWidth, item.y + textBoxHeight), white,
                   false, false, nullptr);
    }
    font->setKerningWidth(usual);
}

} // namespace vc
