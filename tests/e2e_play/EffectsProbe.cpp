// The real game on the OpenGL driver with an empty field, so its flames can be photographed up
// close: a repair and a full repair drift in ahead of the ship, the ship flies into the full
// repair, and then hit bursts and a ship blast go off just ahead of it. At fixed times after each
// event (on the game's clock, which stands still while a picture is held) the probe holds the
// picture and asks for a screenshot, so the shots do not depend on how fast the frames come.
// Usage: velmor-effects-probe
// Prints collected=1 when the full repair was collected, and the time it took to reach the ship.
#include "ProbeGame.h"

#include "shell/MainLoop.h"
#include "stage/Combat.h"
#include "stage/GameRules.h"
#include "stage/StageStart.h"

#include <cstdio>
#include <vector>

namespace {

using irr::core::vector3df;

// Which pickup kind a drop gives is chosen by random(100) > repairAbove: these pin it.
constexpr double alwaysRepair = -1;
constexpr double alwaysFullRepair = 100;
constexpr double certainDrop = 100;
// The full repair comes straight at the ship; the repair passes beside it, never collected.
constexpr float fullRepairAhead = 7.0f;
constexpr float repairAhead = 5.5f;
constexpr float repairAside = 1.4f;
constexpr irr::u32 dropAtMs = 300;
// After the full repair is gone, how long until the bursts go off.
constexpr irr::u32 burstsAfterCollectMs = 1500;
constexpr irr::u32 endAfterBurstsMs = 1500;
constexpr irr::u32 holdMs = 1000;

struct Shot {
    irr::u32 afterMs;
    const char* name;
};
// Times after the drop, after the collection and after the bursts.
const Shot pickupShots[] = {{500, "pickups_far"}, {900, "pickups_near"}};
const Shot collectShots[] = {{30, "collected_0"}, {200, "collected_1"}, {450, "collected_2"}, {800, "collected_3"}};
const Shot burstShots[] = {{40, "bursts_0"}, {150, "bursts_1"}, {300, "bursts_2"}, {600, "bursts_3"}};

// Holds the picture still for the script's screenshot: the clock stops, so no particle moves or
// fades, and the same frame is drawn again for a while. The line "shot NAME" asks for it.
void holdForScreenshot(vc::World& w, const char* name) {
    std::printf("shot %s\n", name);
    std::fflush(stdout);
    w.device->getTimer()->stop();
    const irr::u32 until = w.device->getTimer()->getRealTime() + holdMs;
    while (w.device->run() && w.device->getTimer()->getRealTime() < until) vc::drawFrame(w);
    w.device->getTimer()->start();
}

// Takes each due screenshot of a list once, counted from since.
struct ShotList {
    std::vector<Shot> shots;
    irr::u32 since = 0;
    bool armed = false;
    void arm(irr::u32 now) {
        since = now;
        armed = true;
    }
    void take(irr::u32 now, vc::World& w) {
        if (!armed) return;
        while (!shots.empty() && now >= since + shots.front().afterMs) {
            holdForScreenshot(w, shots.front().name);
            shots.erase(shots.begin());
        }
    }
};

} // namespace

int main() {
    vc::Game game(probe::openGlWithRecordedSound());
    if (!probe::startInWindow(game)) return 1;

    // Play with no level loaded: no fighters come, the flames are alone on screen.
    vc::World& w = game.world();
    w.gameState = vc::GameState::Play;
    vc::startPlay(w);
    w.stage = 1;
    w.fade = 0;
    w.bannerShown = true;

    ShotList pickups{{std::begin(pickupShots), std::end(pickupShots)}};
    ShotList collection{{std::begin(collectShots), std::end(collectShots)}};
    ShotList bursts{{std::begin(burstShots), std::end(burstShots)}};
    const irr::u32 start = w.device->getTimer()->getTime();
    bool dropped = false, collected = false, burst = false;
    irr::u32 collectedAt = 0, burstAt = 0;
    while (w.device->run()) {
        const irr::u32 now = w.device->getTimer()->getTime();
        const vector3df ship = w.playerShip->getPosition();
        if (!dropped && now >= start + dropAtMs) {
            vc::dropPickup(w, ship.X, ship.Z - fullRepairAhead, certainDrop, alwaysFullRepair);
            vc::dropPickup(w, ship.X + repairAside, ship.Z - repairAhead, certainDrop, alwaysRepair);
            pickups.arm(now);
            dropped = true;
        }
        if (collected && !burst && now >= collectedAt + burstsAfterCollectMs) {
            const vector3df ahead = ship + vector3df(0, 0, -1.2f);
            vc::shipBlast(w, ahead);
            vc::hitBurst(w, ahead + vector3df(-0.9f, 0.1f, 0), w.firePurpleTexture);
            vc::hitBurst(w, ahead + vector3df(0.9f, 0.1f, 0), w.fireOrangeTexture);
            vc::hitBurst(w, ahead + vector3df(0, 0.5f, 0.3f), w.fireRedTexture);
            bursts.arm(now);
            burst = true;
            burstAt = now;
        }
        if (burst && now >= burstAt + endAfterBurstsMs) break;
        if (now > start + 15000) break;
        // Below full health, so the full repair's collection shows in the health.
        if (!collected) w.health = vc::fullHealth - 50;
        vc::runFrame(w);
        if (dropped && !collected && w.health == vc::fullHealth) {
            collected = true;
            collectedAt = now;
            collection.arm(now);
        }
        pickups.take(now, w);
        collection.take(now, w);
        bursts.take(now, w);
    }
    std::printf("collected=%d reached_ms=%u\n", collected ? 1 : 0, collected ? collectedAt - start - dropAtMs : 0);
    return collected && burst ? 0 : 3;
}
