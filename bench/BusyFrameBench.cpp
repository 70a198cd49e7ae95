// Cost of the bullet and ship steps of a busy Play frame: all 40 ship slots and all 70 bullet slots
// in use. Every allocation made inside the timed loop is counted and reported per frame.
#include "math/MathLib.h"
#include "shell/WorldScene.h"
#include "stage/Combat.h"
#include "stage/EnemyShips.h"
#include "stage/World.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

namespace {
std::atomic<long> allocations{0};
// Out of line, so the compiler does not pair the malloc and free across the replaced operators.
[[gnu::noinline]] void release(void* p) noexcept { std::free(p); }
} // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

namespace {

using irr::core::vector3df;

// The game's scene on the NULL driver, loaded from the built game folder when it is there.
struct BenchWorld {
    BenchWorld() : world(std::make_unique<vc::World>()) {
        if (chdir(VELMOR_GAME_DIR) != 0) {
            // Without the folder the ships show empty meshes; the logic still runs.
        }
        irr::SIrrlichtCreationParameters params;
        params.DriverType = irr::video::EDT_NULL;
        params.WindowSize = irr::core::dimension2du(640, 480);
        vc::World& w = *world;
        w.device = irr::createDeviceEx(params);
        w.device->getLogger()->setLogLevel(irr::ELL_NONE);
        w.driver = w.device->getVideoDriver();
        w.smgr = w.device->getSceneManager();
        w.guienv = w.device->getGUIEnvironment();
        vc::createWorldScene(w);
        w.gameState = vc::GameState::Play;
        w.soundOn = false;
        w.frameTime = 2; // a fast machine's frame
        w.shipPos = w.playerPos = vector3df(0, -2, -2);
        vc::seedRandom(11);
    }
    ~BenchWorld() { world->device->drop(); }
    std::unique_ptr<vc::World> world;
};

// 40 fighters of every pattern in five lanes, their guns holding fire, and 70 shots flying in the four
// lanes between them, 0.6 from any fighter. With hits on, every shot starts on a fighter and the
// fighters fire.
void fillField(vc::World& w, bool withHits) {
    for (int i = 0; i < vc::shipPoolSize; ++i) {
        const float x = -2.4f + static_cast<float>(i % 5) * 1.2f;
        const float z = -36.0f + static_cast<float>(i / 5) * 3.5f;
        vc::spawnFighter(w, x, -2, z, static_cast<std::int8_t>(i % 24));
        w.ships[i].reload = withHits ? 0.0f : -1.0f;
    }
    for (int i = 0; i < vc::bulletPoolSize; ++i) {
        const bool playerShot = i % 2 == 0;
        const vc::AIShip& target = w.ships[i % vc::shipPoolSize];
        const float x = withHits ? target.x : -1.8f + static_cast<float>(i % 4) * 1.2f;
        const float z = withHits ? target.z : -38.0f + static_cast<float>(i) * 0.5f;
        const float y = playerShot || withHits ? target.y : -1.0f; // enemy shots pass above the player
        vc::launchShot(w, w.bullets[i], vector3df(x, y, z),
                       vc::ShotLook{playerShot ? vc::PlayerShot : vc::EnemyShot, w.fireTexture, vc::shipScale, 0.2f, 500, 600});
    }
}

template <bool withHits>
void BM_BusyFrame(benchmark::State& state) {
    BenchWorld bench;
    vc::World& w = *bench.world;
    fillField(w, withHits);
    vc::AIShip ships[vc::shipPoolSize];
    vc::Bullet bullets[vc::bulletPoolSize];
    std::copy(std::begin(w.ships), std::end(w.ships), ships);
    std::copy(std::begin(w.bullets), std::end(w.bullets), bullets);
    const double health = w.health;
    // One untimed frame first: fighters near the player take their detailed mesh once.
    vc::bulletStep(w);
    vc::shipStep(w);

    long allocated = 0;
    for (auto _ : state) {
        // The same busy field every frame: the pools go back to their starting state.
        std::copy(std::begin(ships), std::end(ships), w.ships);
        std::copy(std::begin(bullets), std::end(bullets), w.bullets);
        w.health = health;
        for (vc::Explosion& e : w.explosions) e.life = 0;
        for (vc::Pickup& p : w.pickups) p.free = 1;
        const long before = allocations.load(std::memory_order_relaxed);
        vc::bulletStep(w);
        vc::shipStep(w);
        allocated += allocations.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(w.score);
    }
    // 40 when the game folder's meshes were found, so the scene nodes are moved as in play.
    state.counters["ship_nodes"] = static_cast<double>(
        std::count_if(std::begin(w.ships), std::end(w.ships), [](const vc::AIShip& s) { return vc::nodeOf(w, s) != nullptr; }));
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocated) / static_cast<double>(state.iterations()));
}

// The steady frame: everything moves, 70 x 40 distance tests, no event. Expected: 0 allocations.
BENCHMARK_TEMPLATE(BM_BusyFrame, false)->Name("BusyFrame/steady");
// A frame full of events: hits, bursts, dying wrecks, drops and volleys. The engine makes a new
// emitter or affector object per event; that is all that allocates.
BENCHMARK_TEMPLATE(BM_BusyFrame, true)->Name("BusyFrame/every_shot_hits");

} // namespace

BENCHMARK_MAIN();
