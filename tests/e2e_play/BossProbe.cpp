// The real game on the OpenGL driver in a boss fight, so the fight can be photographed: the boss
// stage is entered just past the boss mark, the fight is run ahead without drawing for a while,
// then drawn for a few seconds with the fire held and the hull kept full. Optionally the boss is
// worn down to its last hit, so the next shots destroy it and its sinking and wreck blasts are
// seen. Every frame is 16 ms of game time however long it takes to draw, so what the pictures
// show does not depend on how fast the machine is. At each SHOT_SECONDS of the drawn part the
// probe prints "shot N", makes the file "shot.wait" and holds the picture still until that file
// is gone (the script has taken its screenshot) or a minute has passed.
// Usage: velmor-boss-probe STAGE AHEAD_SECONDS DRAWN_SECONDS WEAR_DOWN_AT_SECONDS|- [SHOT_SECONDS...]
// Prints what the drawn part showed: the boss's phase at the end, the most boss bullets in
// flight at once, the most explosions burning at once and whether the stage was cleared.
#include "ProbeGame.h"

#include "bosses/StageProgress.h"
#include "shell/DisplayMode.h"
#include "shell/MainLoop.h"
#include "shell/MyEventReceiver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

namespace {

constexpr int frameMs = 16;
constexpr const char* shotWaitFile = "shot.wait";
constexpr auto longestHold = std::chrono::minutes(1);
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

// The engine's clock follows the game's frames and stands still between them: drawn again, the
// frame is the same picture.
void holdForScreenshot(vc::World& w, int number) {
    std::ofstream(shotWaitFile).put('\n');
    std::printf("shot %d\n", number);
    std::fflush(stdout);
    const auto until = std::chrono::steady_clock::now() + longestHold;
    while (std::ifstream(shotWaitFile) && std::chrono::steady_clock::now() < until && w.device->run()) {
        vc::followWindow(w);
        vc::drawFrame(w);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    const int stage = std::atoi(argv[1]);
    const int aheadMs = std::atoi(argv[2]) * 1000;
    const irr::u32 drawnMs = static_cast<irr::u32>(std::atoi(argv[3])) * 1000;
    const int wearDownMs = argc > 4 && argv[4][0] != '-' ? std::atoi(argv[4]) * 1000 : -1;
    std::vector<irr::u32> shotsMs;
    for (int i = 5; i < argc; ++i) shotsMs.push_back(static_cast<irr::u32>(std::atof(argv[i]) * 1000));
    if (stage < 1 || stage > vc::stageCount) return 2;

    vc::Game game(probe::openGlWithRecordedSound());
    if (!probe::startInWindow(game)) return 1;

    vc::World& w = game.world();
    probe::enterStage(w, stage);
    w.fade = 0;
    w.bannerShown = true;
    w.progress = vc::bossMark - 0.001;
    holdFire(w);

    for (int spent = 0; spent < aheadMs; spent += frameMs) {
        w.health = 100;
        w.frameTime = frameMs;
        vc::runGameStateLogic(w);
    }

    int mostBullets = 0, mostBurning = 0;
    bool cleared = false;
    std::size_t shotsTaken = 0;
    for (irr::u32 now = 0; now < drawnMs && w.device->run(); now += frameMs) {
        if (wearDownMs >= 0 && now >= static_cast<irr::u32>(wearDownMs) && w.bossHealth > lastHit)
            w.bossHealth = lastHit;
        vc::followWindow(w);
        w.health = 100;
        w.frameTime = frameMs;
        vc::runFrameSteps(w);
        mostBullets = std::max(mostBullets, count(w, bossBullet));
        mostBurning = std::max(mostBurning, burning(w));
        cleared = cleared || w.stageClear;
        while (shotsTaken < shotsMs.size() && now >= shotsMs[shotsTaken])
            holdForScreenshot(w, static_cast<int>(++shotsTaken));
    }
    std::printf("phase=%d bullets=%d burning=%d cleared=%d\n", w.bossPhase, mostBullets, mostBurning, cleared ? 1 : 0);
    return 0;
}
