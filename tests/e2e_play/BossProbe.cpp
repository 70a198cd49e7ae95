// The real game on the OpenGL driver in a boss fight, so the fight can be photographed: the boss
// stage is entered just past the boss mark, the fight is run ahead without drawing for a while
// (the same logic frames, 16 ms each), then drawn for a few seconds with the fire held and the
// hull kept full. Optionally the boss is worn down to its last hit, so the next shots destroy it
// and its sinking and wreck blasts are seen.
// Usage: velmor-boss-probe STAGE AHEAD_SECONDS DRAWN_SECONDS [WEAR_DOWN_AT_SECONDS]
// Prints what the drawn part showed: the boss's phase at the end, the most boss bullets in
// flight at once, the most explosions burning at once and whether the stage was cleared.
#include "ProbeGame.h"

#include "bosses/StageProgress.h"
#include "shell/MainLoop.h"
#include "shell/MyEventReceiver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int aheadFrameMs = 16;
constexpr double lastHit = 0.05;

int count(const vc::World& w, bool (*holds)(const vc::World&, int)) {
    int n = 0;
    for (int i = 0; i < vc::bulletPoolSize; ++i) n += holds(w, i) ? 1 : 0;
    return n;
}

bool bossBullet(const vc::World& w, int i) {
    return w.bullets[i].free == 0 && (w.bullets[i].kind == vc::EnemyShot || w.bullets[i].kind == vc::HeavyShot);
}

int burning(const vc::World& w) {
    return static_cast<int>(std::count_if(std::begin(w.explosions), std::end(w.explosions),
                                          [](const vc::Explosion& e) { return e.life > 0; }));
}

void holdFire(vc::World& w) { w.device->postEventFromUser(vc::keyEvent(vc::KeyX, true)); }

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    const int stage = std::atoi(argv[1]);
    const int aheadMs = std::atoi(argv[2]) * 1000;
    const irr::u32 drawnMs = static_cast<irr::u32>(std::atoi(argv[3])) * 1000;
    const int wearDownMs = argc > 4 ? std::atoi(argv[4]) * 1000 : -1;
    if (stage < 1 || stage > vc::stageCount) return 2;

    vc::Game game(probe::openGlWithRecordedSound());
    if (!probe::startInWindow(game)) return 1;

    vc::World& w = game.world();
    probe::enterStage(w, stage);
    w.fade = 0;
    w.bannerShown = true;
    w.progress = vc::bossMark - 0.001;
    holdFire(w);

    for (int spent = 0; spent < aheadMs; spent += aheadFrameMs) {
        w.health = 100;
        w.frameTime = aheadFrameMs;
        vc::runGameStateLogic(w);
    }

    int mostBullets = 0, mostBurning = 0;
    bool cleared = false;
    const irr::u32 start = w.device->getTimer()->getRealTime();
    irr::u32 now = start;
    while (w.device->run() && (now = w.device->getTimer()->getRealTime()) < start + drawnMs) {
        if (wearDownMs >= 0 && now >= start + static_cast<irr::u32>(wearDownMs) && w.bossHealth > lastHit)
            w.bossHealth = lastHit;
        w.health = 100;
        vc::runFrame(w);
        mostBullets = std::max(mostBullets, count(w, bossBullet));
        mostBurning = std::max(mostBurning, burning(w));
        cleared = cleared || w.stageClear;
    }
    std::printf("phase=%d bullets=%d burning=%d cleared=%d\n", w.bossPhase, mostBullets, mostBurning, cleared ? 1 : 0);
    return 0;
}
