#include "HullTexture.h"

#include <algorithm>
#include <cmath>
#include <vector>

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
    int range(int low, int high) {
        if (high <= low) return low;
        return low + static_cast<int>(next() % static_cast<std::uint32_t>(high - low + 1));
    }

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

// The picture as floating grey levels with a slight warm or cool cast per pixel, wrapped at the
// edges so that it tiles.
class Canvas {
public:
    explicit Canvas(int size) : size_(size), grey_(static_cast<std::size_t>(size) * size, 0), tint_(grey_.size(), 0) {}
    int size() const { return size_; }
    float& grey(int x, int y) { return grey_[index(x, y)]; }
    float& tint(int x, int y) { return tint_[index(x, y)]; }
    void set(int x, int y, float g) { grey(x, y) = g; }
    void scale(int x, int y, float f) { grey(x, y) *= f; }
    void fill(int x0, int y0, int w, int h, float g) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) set(x, y, g);
    }
    void darken(int x0, int y0, int w, int h, float f) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) scale(x, y, f);
    }
    assetkit::Image image() const {
        assetkit::Image img(size_, size_);
        for (int y = 0; y < size_; ++y)
            for (int x = 0; x < size_; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * size_ + x;
                const float g = grey_[i], t = tint_[i];
                std::uint8_t* p = img.pixel(x, y);
                p[0] = level(g * (1.0f + t));
                p[1] = level(g);
                p[2] = level(g * (1.0f - t));
                p[3] = 255;
            }
        return img;
    }

private:
    std::size_t index(int x, int y) const {
        x = ((x % size_) + size_) % size_;
        y = ((y % size_) + size_) % size_;
        return static_cast<std::size_t>(y) * size_ + x;
    }
    static std::uint8_t level(float g) { return static_cast<std::uint8_t>(std::clamp(std::lround(g), 0L, 255L)); }
    int size_;
    std::vector<float> grey_;
    std::vector<float> tint_;
};

// Smooth tiling noise from a coarse lattice of random values, 0..1.
class LatticeNoise {
public:
    LatticeNoise(int cells, Lcg& rng) : cells_(cells), values_(static_cast<std::size_t>(cells) * cells) {
        for (float& v : values_) v = static_cast<float>(rng.range(0, 1000)) / 1000.0f;
    }
    float at(float u, float v) const { // u, v in 0..1 of the picture
        const float fx = u * cells_, fy = v * cells_;
        const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
        const float tx = smooth(fx - x0), ty = smooth(fy - y0);
        const float a = value(x0, y0) + (value(x0 + 1, y0) - value(x0, y0)) * tx;
        const float b = value(x0, y0 + 1) + (value(x0 + 1, y0 + 1) - value(x0, y0 + 1)) * tx;
        return a + (b - a) * ty;
    }

private:
    static float smooth(float t) { return t * t * (3 - 2 * t); }
    float value(int x, int y) const {
        x = ((x % cells_) + cells_) % cells_;
        y = ((y % cells_) + cells_) % cells_;
        return values_[static_cast<std::size_t>(y) * cells_ + x];
    }
    int cells_;
    std::vector<float> values_;
};

// A sunk rectangle: shadowed along its top and left inner edge, lit along the bottom and right.
void inset(Canvas& c, int x0, int y0, int w, int h, int line, float floor) {
    c.darken(x0, y0, w, h, floor);
    for (int k = 0; k < line; ++k) {
        for (int x = x0; x < x0 + w; ++x) {
            c.set(x, y0 + k, 96);
            c.set(x, y0 + h - 1 - k, 250);
        }
        for (int y = y0; y < y0 + h; ++y) {
            c.set(x0 + k, y, 104);
            c.set(x0 + w - 1 - k, y, 244);
        }
    }
}

} // namespace

// Everything is sized from the picture's own size, so the seams and hatches keep their weight on
// screen whether a ship has a small or a large picture; the ships stretch one repeat over several
// metres, so the marks must be bold to survive the distance.
assetkit::Image makeHullTexture(int size, std::uint32_t seed) {
    Canvas c(size);
    Lcg rng(seed);
    const int seam = std::max(1, size / 160);  // dark joint between plates
    const int lip = std::max(1, size / 256);   // lit and shadowed bevel beside it
    const LatticeNoise grime(6, rng), blotch(40, rng);

    std::vector<Plate> plates;
    split({0, 0, size, size}, std::max(8, size / 9), rng, plates);
    for (const Plate& p : plates) {
        // Three families of plate, so a hull reads as patched metal rather than one grey.
        const int family = rng.range(0, 9);
        const float base = family < 5 ? static_cast<float>(rng.range(222, 246))
                           : family < 8 ? static_cast<float>(rng.range(196, 214))
                                        : static_cast<float>(rng.range(166, 184));
        const float tint = static_cast<float>(rng.range(-2, 2)) * 0.007f;
        for (int y = p.y; y < p.y + p.h; ++y)
            for (int x = p.x; x < p.x + p.w; ++x) {
                // Lighter toward the top of each plate, as if lit from above.
                c.set(x, y, base + 8.0f - (static_cast<float>(y - p.y) * 16.0f) / static_cast<float>(std::max(1, p.h)));
                c.tint(x, y) = tint;
            }
        // The joint with its bevel: shadow on the far side, a lit edge on the plate's own side.
        for (int k = 0; k < seam; ++k) {
            for (int x = p.x; x < p.x + p.w; ++x) c.set(x, p.y + k, 64);
            for (int y = p.y; y < p.y + p.h; ++y) c.set(p.x + k, y, 64);
        }
        for (int k = 0; k < lip; ++k) {
            for (int x = p.x + seam; x < p.x + p.w; ++x) {
                c.set(x, p.y + seam + k, 255);
                c.scale(x, p.y + p.h - 1 - k, 0.82f);
            }
            for (int y = p.y + seam; y < p.y + p.h; ++y) {
                c.set(p.x + seam + k, y, 252);
                c.scale(p.x + p.w - 1 - k, y, 0.84f);
            }
        }

        const int m = seam + lip + size / 64; // margin inside the plate for its details
        const int detail = rng.range(0, 9);
        const int unit = std::max(2, size / 96);
        if (detail <= 1 && p.w > 2 * m + 8 * unit && p.h > 2 * m + 6 * unit) {
            // Hatch: a sunk panel with a lit rim and a dark grip slot.
            const int hw = std::min(p.w - 2 * m, rng.range(8, 14) * unit);
            const int hh = std::min(p.h - 2 * m, rng.range(6, 10) * unit);
            const int hx = p.x + m + rng.range(0, p.w - 2 * m - hw), hy = p.y + m + rng.range(0, p.h - 2 * m - hh);
            inset(c, hx, hy, hw, hh, lip + 1, 0.9f);
            c.fill(hx + hw / 2 - unit, hy + hh / 2 - unit / 2, 2 * unit, std::max(1, unit / 2), 90);
        } else if (detail == 2 && p.w > 2 * m + 10 * unit && p.h > 2 * m + 7 * unit) {
            // Vent grille: dark slots with lit lower lips, a grimy streak running down from it.
            const int slots = rng.range(3, 5);
            const int vw = rng.range(8, 12) * unit;
            const int vx = p.x + m + rng.range(0, p.w - 2 * m - vw), vy = p.y + m;
            for (int s = 0; s < slots; ++s) {
                c.fill(vx, vy + s * 2 * unit, vw, unit, 70);
                c.fill(vx, vy + s * 2 * unit + unit, vw, std::max(1, unit / 2), 236);
            }
            for (int y = vy + slots * 2 * unit; y < p.y + p.h - lip; ++y) {
                const float fade = 1.0f - 0.5f * static_cast<float>(y - vy) / static_cast<float>(p.h);
                c.darken(vx + unit, y, vw - 2 * unit, 1, 1.0f - 0.12f * fade);
            }
        } else if (detail == 3 && p.w > 2 * m + 12 * unit) {
            // Rivet rows along the top and bottom of the plate: a dark head with a lit speck.
            for (int x = p.x + m; x < p.x + p.w - m; x += 3 * unit) {
                for (int y : {p.y + m, p.y + p.h - m - unit}) {
                    c.fill(x, y, unit, unit, 120);
                    c.set(x, y, 250);
                }
            }
        } else if (detail == 4 && p.w > 2 * m + 12 * unit && p.h > 2 * m + 4 * unit) {
            // Warning band: dark diagonal stripes across a strip of the plate.
            const int bh = std::min(p.h - 2 * m, 4 * unit);
            const int by = p.y + p.h - m - bh;
            for (int y = by; y < by + bh; ++y)
                for (int x = p.x + m; x < p.x + p.w - m; ++x)
                    if (((x + y) / (2 * unit)) % 2 == 0) c.set(x, y, 110);
        } else if (detail == 5 && p.w > 2 * m + 6 * unit && p.h > 2 * m + 6 * unit) {
            // Round access port: a dark ring with a lit lower rim.
            const float r = static_cast<float>(std::min(p.w, p.h) - 2 * m) * 0.3f;
            const float cx = static_cast<float>(p.x + p.w / 2), cy = static_cast<float>(p.y + p.h / 2);
            for (int y = static_cast<int>(cy - r - 2); y <= static_cast<int>(cy + r + 2); ++y)
                for (int x = static_cast<int>(cx - r - 2); x <= static_cast<int>(cx + r + 2); ++x) {
                    const float d = std::hypot(static_cast<float>(x) - cx, static_cast<float>(y) - cy);
                    if (std::fabs(d - r) < static_cast<float>(lip + 1)) c.set(x, y, static_cast<float>(y) > cy ? 240 : 90);
                    else if (d < r) c.scale(x, y, 0.88f);
                }
        } else if (detail == 6 && p.w > 2 * m + 4 * unit && p.h > 2 * m + 4 * unit) {
            // A plate of finer sub-panels.
            const int cols = std::max(2, (p.w - 2 * m) / (10 * unit)), rows = std::max(2, (p.h - 2 * m) / (10 * unit));
            for (int i = 1; i < cols; ++i) {
                const int x = p.x + m + i * (p.w - 2 * m) / cols;
                for (int y = p.y + m; y < p.y + p.h - m; ++y) {
                    c.set(x, y, 120);
                    c.set(x + 1, y, 246);
                }
            }
            for (int j = 1; j < rows; ++j) {
                const int y = p.y + m + j * (p.h - 2 * m) / rows;
                for (int x = p.x + m; x < p.x + p.w - m; ++x) {
                    c.set(x, y, 120);
                    c.set(x, y + 1, 246);
                }
            }
        }
    }

    // Wear: broad soft stains and small scuffs over everything, so no two repeats of a plate
    // look freshly painted.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(size), v = static_cast<float>(y) / static_cast<float>(size);
            const float stain = 0.90f + 0.10f * grime.at(u, v);
            const float scuff = 0.97f + 0.03f * blotch.at(u, v);
            const float speck = 1.0f + static_cast<float>(rng.range(-6, 6)) * 0.004f;
            c.scale(x, y, stain * scuff * speck);
        }
    return c.image();
}

} // namespace meshgen
