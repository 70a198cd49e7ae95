// The real game on the OpenGL driver at the end of stage 5, so a won game's ending can be
// photographed: the station worn down to its last hit is destroyed by the held fire and sinks,
// the stage is left, and the ending plays by itself (the victory screen, the credits) into the
// name entry; a key pressed while a picture is held is seen by the next frame. Every frame is 16 ms of game time however long it takes to draw. At each moment
// below the probe prints "shot N", makes the file "shot.wait" and holds the picture still until
// that file is gone (the script has taken its screenshot) or a minute has passed.
// Usage: velmor-ending-probe
#include "ProbeGame.h"

#include "bosses/BossFramework.h"
#include "bosses/StageProgress.h"
#include "screens/VictorySequence.h"
#include "shell/MainLoop.h"
#include "shell/MyEventReceiver.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <thread>

namespace {

constexpr int frameMs = 16;
constexpr const char* shotWaitFile = "shot.wait";
constexpr auto longestHold = std::chrono::minutes(1);
constexpr int fightAheadMs = 20 * 1000;
// Game time after which the probe gives up: the whole way from the fight to the name entry takes
// about a minute.
constexpr int givingUpMs = 3 * 60 * 1000;

void holdForScreenshot(vc::World& w, int number) {
    std::ofstream(shotWaitFile).put('\n');
    std::printf("shot %d\n", number);
    std::fflush(stdout);
    const auto until = std::chrono::steady_clock::now() + longestHold;
    while (std::ifstream(shotWaitFile) && std::chrono::steady_clock::now() < until && w.device->run()) {
        vc::drawFrame(w);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

struct Moment {
    const char* name;
    std::function<bool(const vc::World&, int sinceSunkMs)> reached;
};

} // namespace

int main() {
    vc::Game game(probe::openGlWithRecordedSound());
    if (!probe::startInWindow(game)) return 1;

    vc::World& w = game.world();
    probe::enterStage(w, 5);
    w.fade = 0;
    w.bannerShown = true;
    w.progress = vc::bossMark - 0.001;
    w.device->postEventFromUser(vc::keyEvent(vc::KeyX, true));
    for (int spent = 0; spent < fightAheadMs; spent += frameMs) {
        w.health = 100;
        w.frameTime = frameMs;
        vc::runGameStateLogic(w);
    }
    w.bossHealth = 0.05; // the next hits destroy the station
    // The figures of a whole game for the victory screen, which this probe did not play.
    w.playTime = (13 * 60 + 27) * 1000;
    w.statShipsDestroyed = w.ending.killsAtGameStart + 212;

    const Moment moments[] = {
        {"the station sinks", [](const vc::World& v, int since) { return v.bossPhase == vc::BossDestroyed && since >= 1500; }},
        {"its last blast", [](const vc::World& v, int) { return v.stageClear; }},
        {"the stage-end image", [](const vc::World& v, int) { return v.stageAdvance && v.bannerShown; }},
        {"the victory screen",
         [](const vc::World& v, int) { return v.gameState == vc::GameState::Victory && v.ending.clock >= 2500; }},
        {"the credits rolling",
         [](const vc::World& v, int) { return v.ending.part == vc::CreditsRolling && v.ending.clock >= 7000; }},
        {"the credits at rest",
         [](const vc::World& v, int) { return v.ending.part == vc::CreditsRolling && v.ending.creditsTop == vc::creditsRestTop; }},
        {"the name entry",
         [](const vc::World& v, int) {
             return v.gameState == vc::GameState::GameOver && v.gameFinishedImage->getColor().getAlpha() == 255;
         }},
    };
    std::size_t next = 0;
    int sinceSunk = 0;
    int victoryShownMs = 0;
    bool released = false;
    for (int spent = 0; spent < givingUpMs && next < std::size(moments) && w.device->run(); spent += frameMs) {
        if (w.gameState == vc::GameState::Play) w.health = 100;
        // The fire is let go once the station is down, as a player does.
        if (!released && w.stageClear) {
            w.device->postEventFromUser(vc::keyEvent(vc::KeyX, false));
            released = true;
        }
        w.frameTime = frameMs;
        vc::runFrameSteps(w);
        if (w.bossPhase == vc::BossDestroyed) sinceSunk += frameMs;
        if (w.gameState == vc::GameState::Victory && w.ending.part == vc::VictoryShown) victoryShownMs += frameMs;
        if (moments[next].reached(w, sinceSunk)) {
            std::printf("%s\n", moments[next].name);
            holdForScreenshot(w, static_cast<int>(++next));
        }
    }
    std::printf("moments=%zu won=%d victory_ms=%d\n", next, w.statBeatenGame, victoryShownMs);
    return next == std::size(moments) ? 0 : 3;
}
