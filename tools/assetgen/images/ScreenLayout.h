#pragma once

// Where the game puts its images and texts on the 640 x 480 screen; the pictures are drawn to fit.
namespace images::layout {

constexpr int screenW = 640;
constexpr int screenH = 480;

// The key hints (the lines at the screens' feet, beside the name field and in the paused banner)
// are written by the game, which knows the keys the player has bound: the pictures leave their
// places empty.

// Menu: menu01 at its position, the highlight menu02 under it at one of four places.
constexpr int menuX = 161, menuY = 325;
constexpr int highlightW = 140, highlightH = 40;
constexpr int menuItemX[4] = {170, 329, 170, 329};
constexpr int menuItemY[4] = {338, 338, 388, 388};
constexpr int menuW = 318, menuH = 116; // covers the four places with a frame margin

// Settings: the same highlight on four rows (music, sound, back, options), the mark menu03 in the
// ON or OFF column.
constexpr int settingsRowCount = 4;
constexpr int settingsRowX[settingsRowCount] = {132, 132, 248, 248};
constexpr int settingsRowY[settingsRowCount] = {198, 245, 340, 388};
constexpr int markW = 90, markH = 30;
constexpr int markColumnX[2] = {312, 422}; // on, off
constexpr int markRowY[2] = {195, 242};     // music, sound

// Name entry cells: cell = 10 * row + column.
constexpr int nameCellX1(int col) { return 62 + 47 * col + (col == 9 ? 15 : 0); }
constexpr int nameCellY1(int row) { return 272 + 47 * row; }
constexpr int nameCellX2(int col, int row) {
    return 102 + 48 * col + (col == 9 ? 15 : 0) + (col == 9 && row == 3 ? 10 : 0);
}
constexpr int nameCellY2(int row) { return 312 + 47 * row; }
constexpr int finalScoreX = 300, finalScoreY = 106; // written with font2
constexpr int nameX = 43, nameY = 187;              // written with font2

// Score screen text blocks (written with font).
constexpr int onlineX = 60, onlineTop = 100, onlineBottom = 416, onlineScoreX = 200;
constexpr int localX = 350, localTop = 320, localBottom = 416, localScoreX = 500;
constexpr int statsLabelX = 350, statsValueX = 520, statsTop = 94, statsBottom = 210;

// Victory screen: a label in the picture at the left of each row, the value written by the game
// with font2 at valueX (upper-left corner at the row's y).
constexpr int victoryPanelX1 = 120, victoryPanelX2 = 520, victoryPanelY1 = 170, victoryPanelY2 = 370;
constexpr int victoryLabelX = 146, victoryValueX = 372;
constexpr int victoryRowY[4] = {188, 233, 278, 323};
// The credits: a strip as wide as the screen that rolls up over black; the game stops it when its
// last line stands at the screen's middle.
constexpr int creditsW = 640, creditsH = 760;
constexpr int creditsLastLineMidY = 730;

// Banners: each picture's size centres it on the screen from its position.
constexpr int stageX[5] = {123, 113, 114, 113, 116};
constexpr int stageY[5] = {175, 170, 171, 170, 175};
constexpr int stageEndY = 176, stageEndH = 128;
constexpr int pausedX = 81, pausedY = 152;

constexpr int weaponSize = 70;

} // namespace images::layout
