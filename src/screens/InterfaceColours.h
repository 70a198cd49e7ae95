#pragma once
// The colours the game writes its interface in: those the pictures' lettering and frames are drawn in.
#include <irrlicht.h>

namespace vc::colours {

const irr::video::SColor accent(255, 90, 217, 255);
const irr::video::SColor accentDim(255, 41, 107, 148);
// Small headings, values and the key hints.
const irr::video::SColor heading(255, 140, 224, 255);
const irr::video::SColor label(255, 237, 247, 255);
// Refusals.
const irr::video::SColor warm(255, 255, 150, 60);

} // namespace vc::colours
