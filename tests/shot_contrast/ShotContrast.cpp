// How well each kind of shot stands out against each stage's sky, measured from frames the real
// game draws on OpenGL under Xvfb.
//
// For every stage and kind, shots fly for a while in five columns across the field; the frame is
// read back, then drawn again with the clock held and those shots hidden: the second frame is the
// sky around them. A shot's core is the brightest of the pixels its light adds; its contrast is
// (L core + 0.05) / (L sky + 0.05) in relative luminance, against the mean of the sky in a window
// around it. The figure of a kind on a stage is the median of its columns; the weakest is shown and
// checked too. So is the halo's saturation, by its median: over a bright cloud the light a shot
// adds is cut short at white and its hue cannot be read back. The hue of a shot's halo (the
// light it adds, away from its core) is measured too: stars are at most pale orange or pale blue.
// Last, an enemy shot is measured inside a stream of the player's own shots, against the sky with
// the stream.
//
// Usage: velmor-shot-contrast [SCREENSHOT_DIR]
// Prints one line per stage and kind; exits 1 when a threshold is missed, 77 without Xvfb.
#include "TempDir.h"
#include "GameOnScreen.h"

#include "shell/LaterAssets.h"
#include "shell/MainLoop.h"
#include "shell/RecordingSoundEngine.h"
#include "shell/Startup.h"
#include "stage/Combat.h"
#include "stage/PoolResets.h"
#include "stage/StageScene.h"
#include "stage/StageStart.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using irr::core::vector3df;

// What every shot that hurts must reach on every sky across the field (the median of the columns),
// how much more the heavy one must, and what either keeps even over a nebula's brightest cloud (the
// weakest column): additive light can do no more than white there.
constexpr double leastEnemyContrast = 4.0;
constexpr double heavyAboveEnemy = 1.10;
constexpr double leastContrastOverClouds = 1.15;
// Stars' palest tints reach an HSV saturation of 0.45; a shot's halo must be well beyond it.
constexpr double leastHaloSaturation = 0.6;

constexpr int frameMs = 16;
constexpr int flightFrames = 14;
const float columns[] = {-3.0f, -1.5f, 0.0f, 1.5f, 3.0f};
constexpr float enemyStartZ = -11.0f;
constexpr float playerStartZ = -3.5f;
// The window around a shot, in pixels, and how many of its brightest pixels are its core.
constexpr int window = 48;
constexpr int corePixels = 60;

struct Kind {
    vc::BulletKind kind;
    const char* name;
};
const Kind kinds[] = {{vc::HeavyShot, "heavy"}, {vc::EnemyShot, "enemy"}, {vc::PowerShot, "power"},
                      {vc::PlayerShot, "player"}};

double linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double luminance(const irr::video::SColor& c) {
    return 0.2126 * linear(static_cast<int>(c.getRed())) + 0.7152 * linear(static_cast<int>(c.getGreen())) +
           0.0722 * linear(static_cast<int>(c.getBlue()));
}

struct Picture {
    int width = 0, height = 0;
    std::vector<irr::video::SColor> px;
    const irr::video::SColor& at(int x, int y) const { return px[static_cast<size_t>(y * width + x)]; }
};

// The window as the X server holds it: the frame is drawn twice (the same picture, the clock held)
// so the first one has surely arrived.
Picture readBack(vc::World& w, const std::string& saveAs) {
    vc::drawFrameLayers(w);
    vc::drawFrameLayers(w);
    Picture p;
    const irr::video::SExposedVideoData& data = w.driver->getExposedVideoData();
    auto* display = static_cast<Display*>(data.OpenGLLinux.X11Display);
    XSync(display, False);
    const irr::core::dimension2du size = w.driver->getScreenSize();
    XImage* image = XGetImage(display, data.OpenGLLinux.X11Window, 0, 0, size.Width, size.Height, AllPlanes, ZPixmap);
    if (!image) return p;
    p.width = static_cast<int>(size.Width);
    p.height = static_cast<int>(size.Height);
    p.px.resize(static_cast<size_t>(p.width * p.height));
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            p.px[static_cast<size_t>(y * p.width + x)] =
                irr::video::SColor(255, (pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff);
        }
    XDestroyImage(image);
    if (!saveAs.empty()) {
        irr::video::IImage* picture =
            w.driver->createImageFromData(irr::video::ECF_A8R8G8B8, size, p.px.data(), false, false);
        w.driver->writeImageToFile(picture, saveAs.c_str());
        picture->drop();
    }
    return p;
}

struct Measure {
    double contrast = 0;
    double saturation = 0;
};

// The shot whose light is `with` minus `without`, around the screen point.
Measure measure(const Picture& with, const Picture& without, irr::core::position2di at) {
    struct Pixel {
        double added;
        double lit;
        irr::video::SColor colour, sky;
    };
    std::vector<Pixel> pixels;
    double sky = 0;
    for (int y = at.Y - window / 2; y < at.Y + window / 2; ++y)
        for (int x = at.X - window / 2; x < at.X + window / 2; ++x) {
            if (x < 0 || y < 0 || x >= with.width || y >= with.height) continue;
            const double lit = luminance(with.at(x, y)), bare = luminance(without.at(x, y));
            pixels.push_back({lit - bare, lit, with.at(x, y), without.at(x, y)});
            sky += bare;
        }
    Measure m;
    if (pixels.size() < static_cast<size_t>(corePixels)) return m;
    sky /= static_cast<double>(pixels.size());
    std::sort(pixels.begin(), pixels.end(), [](const Pixel& a, const Pixel& b) { return a.added > b.added; });
    double core = 0;
    for (int i = 0; i < corePixels; ++i) core += pixels[static_cast<size_t>(i)].lit;
    core /= corePixels;
    m.contrast = (core + 0.05) / (sky + 0.05);
    // The halo: the pixels next in light after the core's, as many again and twice more; the
    // colour the shot adds there.
    double r = 0, g = 0, b = 0;
    for (size_t i = 2 * corePixels; i < std::min(pixels.size(), static_cast<size_t>(5 * corePixels)); ++i) {
        const Pixel& p = pixels[i];
        r += std::max(0, static_cast<int>(p.colour.getRed()) - static_cast<int>(p.sky.getRed()));
        g += std::max(0, static_cast<int>(p.colour.getGreen()) - static_cast<int>(p.sky.getGreen()));
        b += std::max(0, static_cast<int>(p.colour.getBlue()) - static_cast<int>(p.sky.getBlue()));
    }
    const double hi = std::max(r, std::max(g, b)), lo = std::min(r, std::min(g, b));
    m.saturation = hi > 0 ? (hi - lo) / hi : 0;
    return m;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool enemySide(vc::BulletKind kind) { return kind == vc::EnemyShot || kind == vc::HeavyShot; }

class Bench {
public:
    explicit Bench(vc::World& world) : w(world) {}

    void enterStage(int stage) {
        w.gameState = vc::GameState::Play;
        vc::startPlay(w);
        vc::showStageScene(w, stage);
        w.stage = static_cast<std::uint8_t>(stage);
        w.fade = 0;
        w.bannerShown = true;
        w.health = vc::fullHealth;
        vc::takeOverEngineClock(w);
    }

    vc::Bullet* launch(vc::BulletKind kind, float x, float z) {
        vc::Bullet* bullet = vc::firstFreeBullet(w);
        if (bullet) vc::launchShot(w, *bullet, vector3df(x, vc::fieldY, z), vc::shotLook(w, kind));
        return bullet;
    }

    // Frames of flight, drawn so the flames are made as the game makes them.
    void fly(int frames, const std::function<void(int)>& eachFrame = nullptr) {
        for (int i = 0; i < frames; ++i) {
            if (eachFrame) eachFrame(i);
            w.device->run();
            w.frameTime = frameMs;
            vc::bulletStep(w);
            w.engineClock += frameMs;
            w.device->getTimer()->setTime(w.engineClock);
            vc::drawFrameLayers(w);
        }
    }

    irr::core::position2di onScreen(const vc::Bullet& bullet) {
        return w.smgr->getSceneCollisionManager()->getScreenCoordinatesFrom3DPosition(vc::nodeOf(w, bullet)->getPosition(),
                                                                                     w.camera);
    }

    // Every shot given back and its flame gone at once, so nothing of one measure shows in the next.
    void clear() {
        for (vc::Bullet& bullet : w.bullets) {
            if (bullet.free == 0) vc::releaseBullet(w, bullet);
            vc::nodeOf(w, bullet)->clearParticles();
        }
    }

    vc::World& w;
};

} // namespace

int main(int argc, char** argv) {
    const std::string shots = argc > 1 ? argv[1] : "";
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) {
        std::puts("skipped: Xvfb is not installed");
        return 77;
    }
    if (!shots.empty()) std::filesystem::create_directories(shots);
    if (chdir(VELMOR_GAME_DIR) != 0) return 2;
    vctest::TempDir logs;
    const vctest::GameOnScreen on = vctest::startGameOnScreen(logs.file("xvfb.log"));
    const std::unique_ptr<vc::Game>& game = on.game;
    if (!game) {
        std::puts("no OpenGL window");
        return 2;
    }
    vc::World& w = game->world();
    vc::finishLoading(w);
    Bench bench(w);

    bool ok = true;
    auto fail = [&](const std::string& what) {
        std::printf("FAILED: %s\n", what.c_str());
        ok = false;
    };
    std::printf("%-6s %-8s %9s %9s %9s %9s\n", "stage", "kind", "contrast", "weakest", "at x", "halo sat");
    for (int stage = 1; stage <= vc::stageCount; ++stage) {
        bench.enterStage(stage);
        double enemyContrast = 0, heavyContrast = 0;
        for (const Kind& kind : kinds) {
            bench.clear();
            std::vector<vc::Bullet*> flying;
            const float z = enemySide(kind.kind) ? enemyStartZ : playerStartZ;
            for (float x : columns) flying.push_back(bench.launch(kind.kind, x, z));
            bench.fly(flightFrames);
            const std::string name = shots.empty() ? "" : shots + "/stage" + std::to_string(stage) + "_" + kind.name + ".png";
            const Picture with = readBack(w, name);
            for (vc::Bullet* b : flying) if (b) vc::nodeOf(w, *b)->setVisible(false);
            const Picture without = readBack(w, "");
            for (vc::Bullet* b : flying) if (b) vc::nodeOf(w, *b)->setVisible(true);
            std::vector<double> contrasts, saturations;
            double weakest = 1e9;
            float weakestX = 0;
            for (size_t i = 0; i < flying.size(); ++i) {
                if (!flying[i]) continue;
                const Measure m = measure(with, without, bench.onScreen(*flying[i]));
                contrasts.push_back(m.contrast);
                if (m.contrast < weakest) {
                    weakest = m.contrast;
                    weakestX = columns[i];
                }
                saturations.push_back(m.saturation);
            }
            const double contrast = median(contrasts), saturation = median(saturations);
            std::printf("%-6d %-8s %9.2f %9.2f %9.1f %9.2f\n", stage, kind.name, contrast, weakest, weakestX, saturation);
            if (kind.kind == vc::EnemyShot) enemyContrast = contrast;
            if (kind.kind == vc::HeavyShot) heavyContrast = contrast;
            const std::string where = "stage " + std::to_string(stage) + ", " + kind.name + " shot";
            if (!enemySide(kind.kind)) continue;
            if (contrast < leastEnemyContrast) fail(where + ": too little contrast");
            if (weakest < leastContrastOverClouds) fail(where + ": lost over the nebula");
            if (saturation < leastHaloSaturation) fail(where + ": a halo like a star's");
        }
        if (heavyContrast < heavyAboveEnemy * enemyContrast) fail("stage " + std::to_string(stage) + ": the heavy shot stands out no more than the enemy shot");

        // An enemy shot coming down the player's own stream, volleys going up through it.
        bench.clear();
        vc::Bullet* enemy = bench.launch(vc::EnemyShot, 0.0f, enemyStartZ);
        bench.fly(flightFrames, [&](int frame) {
            if (frame % 4 != 0) return;
            bench.launch(vc::PlayerShot, -0.18f, playerStartZ);
            bench.launch(vc::PlayerShot, 0.18f, playerStartZ);
        });
        const std::string name = shots.empty() ? "" : shots + "/stage" + std::to_string(stage) + "_in_stream.png";
        const Picture with = readBack(w, name);
        vc::nodeOf(w, *enemy)->setVisible(false);
        const Picture without = readBack(w, "");
        vc::nodeOf(w, *enemy)->setVisible(true);
        const Measure inStream = measure(with, without, bench.onScreen(*enemy));
        std::printf("%-6d %-8s %9.2f %9.2f %9.1f %9.2f\n", stage, "instream", inStream.contrast, inStream.contrast, 0.0,
                    inStream.saturation);
        if (inStream.contrast < leastEnemyContrast)
            fail("stage " + std::to_string(stage) + ": an enemy shot is lost in the player's stream");
        bench.clear();
    }
    std::puts(ok ? "every shot that hurts stands out" : "some shots do not stand out");
    return ok ? 0 : 1;
}
