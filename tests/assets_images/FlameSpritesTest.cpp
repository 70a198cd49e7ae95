// The flame sprites as the additive material shows them: their colour is their light, black is
// nothing. Bursts carry a white-hot core, sparks and dim red debris; the repair sprite is a core
// and a ring with darkness between, and little light elsewhere, so a fading cloud of it is no blob.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cmath>
#include <string>

using namespace irr;

namespace {

const std::string kResources = VELMOR_GAME_DIR "/resources/";
constexpr int kSize = 64;

struct Sprite {
    IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2d<u32>(64, 64));
    video::IImage* image = nullptr;
    explicit Sprite(const char* name) {
        if (device) image = device->getVideoDriver()->createImageFromFile((kResources + name).c_str());
    }
    ~Sprite() {
        if (image) image->drop();
        if (device) device->drop();
    }
    video::SColor at(int x, int y) const { return image->getPixel(static_cast<u32>(x), static_cast<u32>(y)); }
};

float radiusOf(int x, int y) {
    const float dx = (x + 0.5f - kSize / 2.0f) / (kSize / 2.0f), dy = (y + 0.5f - kSize / 2.0f) / (kSize / 2.0f);
    return std::sqrt(dx * dx + dy * dy);
}

int light(const video::SColor& c) { return static_cast<int>(c.getRed() + c.getGreen() + c.getBlue()); }

// Sum of light over a band of radii, per pixel of the band.
float meanLight(const Sprite& s, float from, float to) {
    float sum = 0;
    int n = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float r = radiusOf(x, y);
            if (r < from || r >= to) continue;
            sum += light(s.at(x, y));
            ++n;
        }
    return n ? sum / n : 0;
}

} // namespace

TEST(FlameSprites, BurstsHaveAWhiteHotCoreSparksAndDebris) {
    for (const char* name : {"fire.png", "fire_orange.png", "fire_green.png", "fire_purple.png"}) {
        SCOPED_TRACE(name);
        Sprite s(name);
        ASSERT_NE(s.image, nullptr);
        const video::SColor centre = s.at(32, 32);
        EXPECT_GT(centre.getRed(), 230u);
        EXPECT_GT(centre.getGreen(), 230u);
        EXPECT_GT(centre.getBlue(), 200u);
        int sparkPixels = 0, debrisPixels = 0, lit = 0, outside = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const video::SColor c = s.at(x, y);
                const float r = radiusOf(x, y);
                if (r >= 0.97f) {
                    outside += light(c);
                    continue;
                }
                lit += light(c) > 60 ? 1 : 0;
                // Sparks: near-white light well away from the core.
                if (r > 0.4f && c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 170) ++sparkPixels;
                // Debris: dim light that is mostly red, in the outer part.
                if (r > 0.5f && c.getRed() > 40 && c.getRed() < 160 && c.getRed() > 2 * c.getGreen() &&
                    c.getRed() > 2 * c.getBlue())
                    ++debrisPixels;
            }
        EXPECT_GE(sparkPixels, 8);
        EXPECT_GE(debrisPixels, 4);
        // Enough flame that particles in a row still join into a band.
        EXPECT_GT(lit, 700);
        // Nothing of the square around the flame shows.
        EXPECT_EQ(outside, 0);
    }
}

TEST(FlameSprites, RepairOrbIsACoreAndAClearRingWithDarkBetween) {
    Sprite s("fire_red.png");
    ASSERT_NE(s.image, nullptr);
    const float core = meanLight(s, 0.0f, 0.08f);
    const float gap = meanLight(s, 0.40f, 0.50f);
    const float ring = meanLight(s, 0.58f, 0.66f);
    const float beyond = meanLight(s, 0.75f, 1.0f);
    EXPECT_GT(core, 500);
    EXPECT_GT(ring, 2 * gap);
    EXPECT_GT(ring, 4 * beyond);
    // Outside its core the sprite is dim, so hundreds of its particles fading over the ship after
    // a collection stay a sparkle, not a blob. Not too dim: the destroyer's heavy fireballs streak
    // with the same sprite and must stay bold (at a quarter of fire.png's light they were faint
    // dotted lines on the stage 3 sky).
    EXPECT_LT(meanLight(s, 0.15f, 1.0f), 0.35f * meanLight(Sprite("fire.png"), 0.15f, 1.0f));
}
