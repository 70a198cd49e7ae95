#include "screens/ScreenText.h"

#include <cstdarg>
#include <cwchar>

namespace vc {

namespace {
// Texts are written from their corner outward; the rectangle only has to be large enough.
constexpr int textBoxWidth = 640;
constexpr int textBoxHeight = 64;
} // namespace

void ScreenTextList::add(int x, int y, const wchar_t* format, ...) {
    if (count >= capacity) return;
    ScreenText& item = items[count++];
    item.x = x;
    item.y = y;
    va_list args;
    va_start(args, format);
    std::vswprintf(item.text, sizeof item.text / sizeof item.text[0], format, args);
    va_end(args);
}

void ScreenTextList::draw(irr::gui::IGUIFont* font) const {
    if (!font) return;
    const irr::video::SColor white(255, 255, 255, 255);
    for (int i = 0; i < count; ++i) {
        const ScreenText& item = items[i];
        font->draw(item.text, irr::core::recti(item.x, item.y, item.x + textBoxWidth, item.y + textBoxHeight), white,
                   false, false, nullptr);
    }
}

} // namespace vc
