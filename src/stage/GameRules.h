#pragma once
// Rules of stage play that several files rely on, named once here.
#include <irrlicht.h>

#include <cstdint>

namespace vc {

// The plane the player, the shots and the fighters fight in.
constexpr float fieldY = -2.0f;
// Ship kinds up to this one are fighters; above it, background traffic.
constexpr std::int8_t lastFighterKind = 23;
// The scale of every ship node, shot and flame system: the meshes are modelled 50 times too large.
constexpr float shipScale = 0.02f;
// The player's hull and every boss's, full.
constexpr double fullHealth = 100;
constexpr double fullBossHealth = 100;
// Kill charge at which power time starts.
constexpr int fullCharge = 100;
// Power time given by a full charge.
constexpr double powerTimeFull = 100;
// The player's death sequence clock: exploded at this mark, the game is over at the last one.
constexpr double deathExplodedMark = -20;
constexpr double deathOverMark = -80;
// Where the player ship starts every stage.
inline const irr::core::vector3df shipStartPosition(0, -2, -2);
// The menu's logo, also the name entry's backdrop.
constexpr const char* logoPictureFile = "resources/corvane_logo.jpg";
// The music: the menu's track (started again after every game), the stages' and the bosses'.
constexpr const char* menuTrackFile = "resources/Defenestration.mp3";
constexpr const char* stageTrackFile = "resources/Redistributable_Framework.mp3";
constexpr const char* bossTrackFile = "resources/Get_In_The_Car.mp3";

} // namespace vc
