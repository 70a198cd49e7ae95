#include <algorithm>
#include <cmath>

#include "Assets.h"
#include "FlameSprites.h"
#include "ScreenLayout.h"
#include "Style.h"

namespace images {

namespace {

// The gun picture of the HUD: two barrels on a housing, their muzzles glowing in the shot colour.
Canvas weaponIcon(TextRenderer& tr, const Color& energy, bool powered) {
    // The background scales with this size, but the gun's parts below sit at fixed pixel
    // positions; a new size means moving them by hand.
    const int s = layout::weaponSize;
    Canvas c(s, s);
    c.paint([&](int x, int y) {
        const float t = static_cast<float>(y) / s;
        Color bg = mix(Color{0.06f, 0.09f, 0.16f, 1}, Color{0.01f, 0.02f, 0.05f, 1}, t);
        // Offsets are fractions of the icon, measured from a point 30 percent down, near the
        // muzzles.
        const float dx = (x + 0.5f - s / 2.0f) / s, dy = (y + 0.5f - s * 0.3f) / s;
        const float halo = std::exp(-(dx * dx + dy * dy) / (powered ? 0.09f : 0.04f));
        bg.r += energy.r * halo * (powered ? 0.45f : 0.2f);
        bg.g += energy.g * halo * (powered ? 0.45f : 0.2f);
        bg.b += energy.b * halo * (powered ? 0.45f : 0.2f);
        return bg;
    });
    // Signed distance to a thick line: the point is projected onto the segment, clamped to its
    // ends, and the radius is subtracted. The two end points must differ, or the division is by
    // zero.
    auto capsule = [](float px, float py, float ax, float ay, float bx, float by, float r) {
        const float vx = bx - ax, vy = by - ay;
        const float t = clamp01(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy));
        const float ex = px - (ax + vx * t), ey = py - (ay + vy * t);
        return std::sqrt(ex * ex + ey * ey) - r;
    };
    // Signed distance to a rounded box, negative inside. For the housing (half size 20 x 11, round
    // 4) the centre gives max(-16, -7) - 4 = -11, the depth below its top edge, and a point 20 to
    // the right gives 4 - 4 = 0.
    auto box = [](float px, float py, float cx, float cy, float hw, float hh, float round) {
        const float qx = std::fabs(px - cx) - hw + round, qy = std::fabs(py - cy) - hh + round;
        const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
        return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - round;
    };
    const float barrelX[2] = {24.0f, 46.0f};
    const Mask housing = maskFromDistance(s, s, [&](float x, float y) { return box(x, y, 35, 50, 20, 11, 4); });
    // The smaller of two distances is the distance to the union, so both barrels share one mask.
    const Mask barrels = maskFromDistance(s, s, [&](float x, float y) {
        return std::min(capsule(x, y, barrelX[0], 19, barrelX[0], 46, 4.2f), capsule(x, y, barrelX[1], 19, barrelX[1], 46, 4.2f));
    });
    const Mask core = maskFromDistance(s, s, [&](float x, float y) { return box(x, y, 35, 50, 7, 5, 2); });
    auto metal = [&](int x, int y) {
        // Brushed steel lit from the upper left.
        const float t = clamp01((x + y) / (2.0f * s));
        return mix(Color{0.86f, 0.90f, 0.96f, 1}, Color{0.30f, 0.34f, 0.42f, 1}, t);
    };
    // Both dark outlines go down before either metal fill. The barrels reach into the housing, and
    // outlining them later would draw a dark seam across it.
    c.drawMask(dilated(housing, 1), 0, 0, Color{0.0f, 0.0f, 0.02f, 1});
    c.drawMask(dilated(barrels, 1), 0, 0, Color{0.0f, 0.0f, 0.02f, 1});
    c.drawMask(housing, 0, 0, metal);
    c.drawMask(barrels, 0, 0, metal);
    // Cooling rings around the barrels.
    for (float bx : barrelX)
        for (float ry : {27.0f, 33.0f}) {
            const Mask ring = maskFromDistance(s, s, [&](float x, float y) { return box(x, y, bx, ry, 5.0f, 1.0f, 0.5f); });
            c.drawMask(ring, 0, 0, Color{0.12f, 0.14f, 0.2f, 1});
        }
    // A bright edge along the housing's top.
    const Mask edge = maskFromDistance(s, s, [&](float x, float y) { return box(x, y, 35, 40.5f, 17, 0.8f, 0.5f); });
    c.drawMask(edge, 0, 0, Color{1, 1, 1, 0.8f});
    c.drawMask(core, 0, 0, scaled(energy, 0.9f));
    c.glowMask(blurred(core, 4), 0, 0, energy, 0.8f);
    // The muzzle discs are centred at y = 15, right at the barrels' upper ends. A wide blurred
    // glow comes first, then a sharp disc pulled 60 percent toward white for the hot centre.
    for (float bx : barrelX) {
        const Mask muzzle = maskFromDistance(s, s, [&](float x, float y) {
            const float dx = x - bx, dy = y - 15.0f;
            return std::sqrt(dx * dx + dy * dy) - (powered ? 6.0f : 4.5f);
        });
        c.glowMask(blurred(muzzle, powered ? 10 : 6), 0, 0, energy, powered ? 1.6f : 1.1f);
        c.glowMask(muzzle, 0, 0, mix(energy, Color{1, 1, 1, 1}, 0.6f), 0.9f);
    }
    if (powered) drawLabel(c, tr, face::sansBold, 13, "x2", 62, 62, Align::Right, Color{0.85f, 1.0f, 0.6f, 1}, 0, 0.6f);
    return c;
}

} // namespace

void addSprites(TextRenderer& tr, std::vector<Asset>& out) {
    const Color white{1, 1, 1, 1};
    const FlamePalette fire{{1.0f, 0.96f, 0.82f, 1}, {1.0f, 0.62f, 0.18f, 1}, {0.55f, 0.13f, 0.03f, 1}};
    const FlamePalette orange{{1.0f, 0.88f, 0.62f, 1}, {1.0f, 0.45f, 0.08f, 1}, {0.50f, 0.08f, 0.02f, 1}};
    const FlamePalette green{mix({0.35f, 1.0f, 0.25f, 1}, white, 0.75f), {0.35f, 1.0f, 0.25f, 1}, {0.05f, 0.36f, 0.06f, 1}};
    const FlamePalette purple{mix({0.72f, 0.30f, 1.0f, 1}, white, 0.75f), {0.72f, 0.30f, 1.0f, 1}, {0.30f, 0.06f, 0.46f, 1}};
    const FlamePalette red{{1.0f, 0.92f, 0.90f, 1}, {1.0f, 0.12f, 0.08f, 1}, {0.45f, 0.03f, 0.02f, 1}};
    out.push_back({"fire.png", burstFlame(fire, 1)});
    out.push_back({"fire_orange.png", burstFlame(orange, 2)});
    out.push_back({"fire_green.png", burstFlame(green, 3)});
    out.push_back({"fire_purple.png", burstFlame(purple, 4)});
    out.push_back({"fire_red.png", repairOrb(red)});
    out.push_back({"debris.png", debrisSprite(fire, 5)});
    // Shots that hurt the player: saturated halos, a hue no star has (stars run from pale orange
    // through white to pale blue), around cores that add up to white; the heavier the hit, the
    // bigger and brighter. The player's own are slimmer and dimmer, so they never drown them.
    const FlamePalette enemyShot{{1.0f, 0.95f, 0.80f, 1}, {1.0f, 0.36f, 0.02f, 1}, {0.85f, 0.10f, 0.0f, 1}};
    const FlamePalette heavyShot{{1.0f, 0.78f, 0.86f, 1}, {1.0f, 0.04f, 0.30f, 1}, {0.85f, 0.0f, 0.16f, 1}};
    const FlamePalette playerShot{mix({0.72f, 0.30f, 1.0f, 1}, white, 0.4f), {0.60f, 0.22f, 1.0f, 1}, {0.25f, 0.05f, 0.45f, 1}};
    const FlamePalette powerShot{mix({0.35f, 1.0f, 0.25f, 1}, white, 0.4f), {0.30f, 0.95f, 0.20f, 1}, {0.05f, 0.35f, 0.05f, 1}};
    out.push_back({"shot_enemy.png", shotSprite(enemyShot, {0.22f, 0.50f, 1.0f})});
    out.push_back({"shot_heavy.png", shotSprite(heavyShot, {0.26f, 0.74f, 1.0f})});
    out.push_back({"shot_player.png", shotSprite(playerShot, {0.13f, 0.34f, 0.85f})});
    out.push_back({"shot_power.png", shotSprite(powerShot, {0.13f, 0.34f, 0.85f})});
    // Pickups in cyan, a colour no enemy, shot or blast uses: a cross for a repair, a ringed one
    // for a full repair.
    const FlamePalette repair{{0.92f, 1.0f, 1.0f, 1}, {0.15f, 0.95f, 1.0f, 1}, {0.0f, 0.35f, 0.45f, 1}};
    // A repair's glow holds some 150 particles, a full repair's some 400.
    out.push_back({"pickup_repair.png", pickupSign(repair, false, 0.035f)});
    out.push_back({"pickup_full_repair.png", pickupSign(repair, true, 0.014f)});
    out.push_back({"weapon.PNG", weaponIcon(tr, Color{0.70f, 0.35f, 1.0f, 1}, false)});
    out.push_back({"weapon_powerup.PNG", weaponIcon(tr, Color{0.45f, 1.0f, 0.25f, 1}, true)});
}

} // namespace images
