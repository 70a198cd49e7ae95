/*
 * Answers questions about fighters from fixed rules: hit points and reload by kind, height and
 * kind by boss wave and fighter number. The two wave questions share one lookup, which folds the
 * wave number, checks it against the table, then picks the fighter's column or a fallback. Nothing
 * is stored, so equal arguments give equal answers.
 */
#include "stage/ShipKinds.h"

namespace vc {

namespace {

constexpr int waveCount = 10;
constexpr int wavesFolded = 10; // waves 10 to 19 repeat 0 to 9
constexpr int fightersPerWave = 3;
constexpr double outsideWaveY = -2.0;
constexpr std::int8_t outsideWaveKind = 0;

// Height and kind of fighter n of each boss wave.
constexpr double waveY[waveCount][fightersPerWave] = {
    {-1.0, -1.0, -1.0}, {-1.0, -1.0, -1.0}, {-1.0, -1.0, -1.0}, {-2.6, -2.6, -2.6}, {-2.6, -1.0, -2.6},
    {-1.0, -2.6, -1.0}, {-2.6, -2.6, -2.6}, {-2.6, -2.6, -2.6}, {-2.6, -2.6, -2.6}, {-1.0, -1.0, -1.0},
};
constexpr std::int8_t waveKind[waveCount][fightersPerWave] = {
    {4, 4, 4}, {10, 10, 10}, {4, 4, 4}, {5, 5, 5}, {0, 15, 0},
    {10, 5, 10}, {4, 4, 4}, {5, 5, 5}, {4, 4, 4}, {15, 0, 15},
};

// Waves whose answer depends on n; for them an n outside 0 to 2 gives the outside value.
constexpr bool yDependsOnN[waveCount] = {false, false, false, false, true, true, false, false, false, false};
// Wave 3 is flagged although its row is all 5, so there an n of 3 gives kind 0, while its height
// stays -2.6.
constexpr bool kindDependsOnN[waveCount] = {false, false, false, true, true, true, false, false, false, true};

// Folds only once: 14 becomes 4, but 20 becomes 10, which is outside the table, as a negative wave
// is.
int foldWave(std::int32_t w) { return w > 9 ? w - wavesFolded : w; }

bool inWaveTable(int w) { return w >= 0 && w < waveCount; }

template <typename T>
T waveValue(const T (&table)[waveCount][fightersPerWave], const bool (&dependsOnN)[waveCount], std::int8_t n,
            std::int32_t wave, T outside) {
    const int w = foldWave(wave);
    if (!inWaveTable(w)) return outside;
    if (n >= 0 && n < fightersPerWave) return table[w][n];
    return dependsOnN[w] ? outside : table[w][0];
}

} // namespace

// Letter kinds are character codes held in the same signed byte as the small numeric kinds; those
// numbers all get 5.
std::int8_t setHP(std::int8_t kind) {
    switch (kind) {
    case 'B': case 'E': return 40;
    case 'C': case 'F': return 80;
    case 'D': case 'G': return 120;
    default: return 5;
    }
}

std::int8_t setReloading(std::int8_t kind) {
    // Negative kinds also count as unarmed here, and the letter kinds, all above 23, as armed.
    const bool unarmed = kind <= 4 || (kind >= 20 && kind <= 23);
    return unarmed ? -1 : 30;
}

double setY(std::int8_t n, std::int32_t w) { return waveValue(waveY, yDependsOnN, n, w, outsideWaveY); }

std::int8_t setKind(std::int8_t n, std::int32_t w) { return waveValue(waveKind, kindDependsOnN, n, w, outsideWaveKind); }

} // namespace vc
