#pragma once
// Texts of the 2D screens, laid out into a fixed list first and then drawn, so the layout can be
// checked without a picture.
#include <irrlicht.h>

#include <cstddef>

namespace vc {

struct ScreenText {
    int x = 0;
    int y = 0;
    wchar_t text[128] = {};
    // Pixels added between letters; negative draws the text condensed.
    int kerning = 0;
};

// How wide the text is drawn with the font, its kerning included.
int textWidth(irr::gui::IGUIFont* font, const wchar_t* text, int kerning);

class ScreenTextList {
public:
    static constexpr int capacity = 64;

    void clear() { count = 0; }
    // Adds a text at (x, y) written printf-style and returns it; a full list drops the text and
    // returns nullptr.
    ScreenText* add(int x, int y, const wchar_t* format, ...);
    int size() const { return count; }
    const ScreenText& operator[](int i) const { return items[i]; }
    // Writes every text with the font in opaque white from its upper-left corner, without clipping.
    void draw(irr::gui::IGUIFont* font) const;

private:
    ScreenText items[capacity];
    int count = 0;
};

} // namespace vc
