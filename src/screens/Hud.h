#pragma once
#include "stage/World.h"

namespace vc {

// One line or filled rectangle of the HUD, in screen pixels. A line runs from the area's upper-left
// corner to its lower-right corner.
struct HudShape {
    enum class Kind : std::uint8_t { Line, Fill };
    Kind kind;
    irr::core::recti area;
    irr::video::SColor colour;
};

// Everything one frame of the HUD draws, in drawing order, laid out without allocating.
struct HudLayout {
    static constexpr int capacity = 96;
    HudShape shapes[capacity];
    int count = 0;
    bool visible = false;
    wchar_t scoreText[32] = {};
    irr::core::position2di scoreAt;
    int shapesBeforeScore = 0; // the score is written after this many shapes
    irr::video::ITexture* weaponPicture = nullptr;
};

// Lays out this frame's HUD from the world. Like the drawing it stands for, it keeps the kill charge
// within 100 in the world record.
void layoutHud(World& world, HudLayout& layout);
// The head-up display of Play, drawn over the 3D scene.
void drawHud(World& world);

} // namespace vc
