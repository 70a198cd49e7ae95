#include "HullTexture.h"

#include <algorithm>

namespace meshgen {

namespace {

// Small fixed generator so every run paints the same plates.
class Lcg {
public:
    explicit Lcg(std::uint32_t seed) : state_(seed * 2654435761u + 12345u) {}
    std::uint32_t next() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    int range(int low, int high) { return low + static_cast<int>(next() % static_cast<std::uint32_t>(high - low + 1)); }

private:
    std::uint32_t state_;
};

struct Plate {
    int x, y, w, h;
};

void split(const Plate& p, int minSize, Lcg& rng, std::vector<Plate>& out) {
    const bool canW = p.w >= 2 * minSize;
    const bool canH = p.h >= 2 * minSize;
    if ((!canW && !canH) || (p.w * p.h < minSize * minSize * 6 && rng.range(0, 3) == 0)) {
        out.push_back(p);
        return;
    }
    const bool vertical = canW && (!canH || (p.w > p.h ? rng.range(0, 4) != 0 : rng.range(0, 4) == 0));
    if (vertical) {
        const int cut = rng.range(minSize, p.w - minSize);
        split({p.x, p.y, cut, p.h}, minSize, rng, out);
        split({p.x + cut, p.y, p.w - cut, p.h}, minSize, rng, out);
    } else {
        const int cut = rng.range(minSize, p.h - minSize);
        split({p.x, p.y, p.w, cut}, minSize, rng, out);
        split({p.x, p.y + cut, p.w, p.h - cut}, minSize, rng, out);
    }
}

void put(assetkit::Image& img, int x, int y, int grey) {
    x = ((x % img.width) + img.width) % img.width;
    y = ((y % img.height) + img.height) % img.height;
    std::uint8_t* p = img.pixel(x, y);
    const auto g = static_cast<std::uint8_t>(std::clamp(grey, 0, 255));
    p[0] = p[1] = p[2] = g;
    p[3] = 255;
}

} // namespace

assetkit::Image makeHullTexture(int size, std::uint32_t seed) {
    assetkit::Image img(size, size);
    Lcg rng(seed);
    std::vector<Plate> plates;
    split({0, 0, size, size}, std::max(8, size / 10), rng, plates);
    for (const Plate& p : plates) {
        const int base = rng.range(218, 250);
        for (int y = p.y; y < p.y + p.h; ++y)
            for (int x = p.x; x < p.x + p.w; ++x) {
                // A faint gradient across each plate keeps large faces from looking flat.
                const int shade = base - ((y - p.y) * 10) / std::max(1, p.h);
                put(img, x, y, shade);
            }
        // Seam along the top and left edge (the neighbours own the other two), lit lip inside it.
        for (int x = p.x; x < p.x + p.w; ++x) {
            put(img, x, p.y, 92);
            put(img, x, p.y + 1, 255);
        }
        for (int y = p.y; y < p.y + p.h; ++y) {
            put(img, p.x, y, 92);
            put(img, p.x + 1, y, 250);
        }
        const int detail = rng.range(0, 5);
        if (detail == 0 && p.w > 20 && p.h > 14) {
            // Vent: a block of dark slots.
            const int vx = p.x + rng.range(4, p.w - 16), vy = p.y + rng.range(4, p.h - 10);
            for (int s = 0; s < 4; ++s)
                for (int x = 0; x < 10; ++x) put(img, vx + x, vy + s * 2, 120);
        } else if (detail == 1 && p.w > 16) {
            // Rivet row near the top seam.
            for (int x = p.x + 4; x < p.x + p.w - 3; x += 5) put(img, x, p.y + 4, 150);
        } else if (detail == 2 && p.w > 18 && p.h > 18) {
            // Inset hatch.
            const int hx = p.x + 5, hy = p.y + 5, hw = p.w - 10, hh = p.h - 10;
            for (int x = hx; x < hx + hw; ++x) {
                put(img, x, hy, 170);
                put(img, x, hy + hh, 236);
            }
            for (int y = hy; y < hy + hh; ++y) {
                put(img, hx, y, 170);
                put(img, hx + hw, y, 236);
            }
        }
    }
    return img;
}

} // namespace meshgen
