#pragma once
// Helpers for the stage flow tests: own level files, and a game started the way the menu starts it.
#include "HeadlessGame.h"

#include "stage/LevelFile.h"
#include "stage/World.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace stageflow {

struct Fighter {
    float x;
    float mark;
    std::int8_t kind;
};

inline void appendLittleEndian(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

inline std::string levelBytes(const std::vector<Fighter>& fighters) {
    std::string bytes = "EEE";
    appendLittleEndian(bytes, static_cast<std::uint32_t>(fighters.size()));
    for (const Fighter& f : fighters) {
        std::uint32_t bits;
        std::memcpy(&bits, &f.x, sizeof bits);
        appendLittleEndian(bytes, bits);
        std::memcpy(&bits, &f.mark, sizeof bits);
        appendLittleEndian(bytes, bits);
        bytes.push_back(static_cast<char>(f.kind));
    }
    return bytes;
}

inline void writeLevel(const vctest::HeadlessGame& game, int stage, const std::vector<Fighter>& fighters) {
    vctest::writeFileBytes(game.dir().file("levels/level" + std::to_string(stage)), levelBytes(fighters));
}

// Replaces the game's linked levels/ with a folder of our own, one file per stage: stage n gets
// n fighters far beyond any mark the clock reaches, so a loaded table shows which stage it is.
inline void useOwnLevels(const vctest::HeadlessGame& game) {
    namespace fs = std::filesystem;
    const fs::path levels = game.dir().file("levels");
    fs::remove(levels);
    fs::create_directory(levels);
    for (int stage = 1; stage <= vc::stageCount; ++stage) {
        // Filled one by one: GCC 12 at -O3 warns wrongly about the fill constructor here.
        std::vector<Fighter> fighters;
        for (int n = 0; n < stage; ++n) fighters.push_back(Fighter{0.0f, 100.0f, 0});
        vctest::writeFileBytes((levels / ("level" + std::to_string(stage))).string(), levelBytes(fighters));
    }
}

// What the menu leaves when a game starts: level 1 loaded, Play, the screen black.
inline void enterPlay(vctest::HeadlessGame& game) {
    vc::World& w = game.world();
    vc::loadLevel(w, 1);
    w.gameState = vc::GameState::Play;
    w.fade = 127;
}

inline unsigned alphaOf(irr::gui::IGUIImage* image) { return image->getColor().getAlpha(); }

} // namespace stageflow
