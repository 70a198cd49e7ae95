// The space station of stage 5, run by the real Play frame at several frame times.
#include "BossFixture.h"

#include "bosses/BossNodes.h"
#include "bosses/Station.h"
#include "stage/PoolResets.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using irr::core::vector3df;

constexpr std::uint8_t cycling = 2;
constexpr float volleyZ = -32 + 6;

// What one frame left behind.
struct Sample {
    double t = 0;        // the cycle clock
    double tBefore = 0;  // ... at the start of the frame
    double units = 0;    // this frame's 16 ms units
    vector3df core, part1, part2;
    float rc = 0, rcBefore = 0;
    float partTurn = 0;  // how far stationC1 turned this frame
    float partTurn2 = 0;
    double swayVel = 0;
    int volley = 0;      // boss shots fired this frame, in slot order
    float volleyX[3] = {};
};

bool isDiagonal(float rc) {
    for (float d : {45.0f, 135.0f, 225.0f, 315.0f}) {
        if (rc == d) return true;
    }
    return false;
}

class StationFight : public BossFight {
protected:
    Sample step(int ms) {
        Sample s;
        s.tBefore = w.bossTimer;
        s.rcBefore = w.station->getRotation().Y;
        const float turnBefore = w.stationC1->getRotation().Y;
        const float turnBefore2 = w.stationC2->getRotation().Y;
        frame(ms);
        s.t = w.bossTimer;
        s.units = ms / 16.0;
        s.core = w.station->getPosition();
        s.part1 = w.stationC1->getPosition();
        s.part2 = w.stationC2->getPosition();
        s.rc = w.station->getRotation().Y;
        s.partTurn = w.stationC1->getRotation().Y - turnBefore;
        s.partTurn2 = w.stationC2->getRotation().Y - turnBefore2;
        s.swayVel = w.bossSwayVel;
        // Shots fired this frame have not moved yet.
        for (const vc::Bullet& b : w.bullets) {
            if (b.free == 0 && b.kind == vc::EnemyShot && b.z == volleyZ && s.volley < 3) s.volleyX[s.volley++] = b.x;
        }
        return s;
    }

    // Each boss is used once per game; the game-over reset puts its nodes back.
    void putNodesBack() {
        for (const vc::BossNodePlace& place : vc::bossNodePlaces) {
            (w.*place.node)->setPosition(place.position);
            (w.*place.node)->setRotation(place.rotation);
        }
    }

    // From the boss's first frame to the end of its descent.
    void arrive(int ms) {
        enterBossStage(5);
        putNodesBack();
        for (int i = 0; i < 20000 && w.bossPhase != cycling; ++i) frame(ms);
        ASSERT_EQ(w.bossPhase, cycling);
    }

    // The cycle after arriving, up to the restart and then into the next cycle to T next.
    std::vector<Sample> cycleAndInto(int ms, double next) {
        std::vector<Sample> trace;
        bool restarted = false;
        for (int i = 0; i < 200000; ++i) {
            trace.push_back(step(ms));
            restarted = restarted || trace.back().t < trace.back().tBefore;
            if (restarted && trace.back().t >= next) break;
        }
        return trace;
    }

    // The samples of the first cycle and of the second.
    static void split(const std::vector<Sample>& trace, std::vector<Sample>& first, std::vector<Sample>& second) {
        bool restarted = false;
        for (const Sample& s : trace) {
            restarted = restarted || s.t < s.tBefore;
            (restarted ? second : first).push_back(s);
        }
    }

    void shoot(const vector3df& at) {
        vc::Bullet* b = vc::firstFreeBullet(w);
        ASSERT_NE(b, nullptr);
        b->free = 0;
        b->kind = vc::PlayerShot;
        b->x = at.X;
        b->y = at.Y;
        b->z = at.Z;
    }
};

// Frame times: the ordinary one, a fast machine and a slow one.
const int frameTimes[] = {16, 4, 40};

TEST_F(StationFight, DescendsIntoTheFieldIn8Point5Seconds) {
    for (int ms : frameTimes) {
        SCOPED_TRACE(ms);
        enterBossStage(5);
        putNodesBack();
        frame(ms);
        for (auto* node : {w.station, w.stationC1, w.stationC2}) EXPECT_TRUE(node->isVisible());
        const double seconds = secondsUntil([&] { return w.bossPhase == cycling; }, ms, 20);
        EXPECT_NEAR(seconds, 32 / 0.00375 / 1000, 2.0 * ms / 1000);
        for (auto* node : {w.station, w.stationC1, w.stationC2}) EXPECT_EQ(node->getPosition(), vector3df(0, -2, -32));
        EXPECT_EQ(w.bossTimer, 0);
        EXPECT_EQ(w.bossShotTimer, 20);
    }
}

TEST_F(StationFight, LiftsAndDropsThenHoldsOnTheMiddle) {
    for (int ms : frameTimes) {
        SCOPED_TRACE(ms);
        arrive(ms);
        std::vector<Sample> first, second;
        split(cycleAndInto(ms, 600), first, second);
        const double u = ms / 16.0;
        double liftedAt = -1, droppedAt = -1, reliftedAt = -1;
        for (const Sample& s : first) {
            SCOPED_TRACE(s.t);
            if (s.t < 120) {
                EXPECT_EQ(s.core.Y, -2);
            }
            if (liftedAt < 0 && s.core.Y == 1.5f) liftedAt = s.t;
            if (droppedAt < 0 && s.core.Y == -6.0f) droppedAt = s.t;
            // The hold puts x back to 0 every frame, so from T 400 the sway moves it one step at most.
            const bool held = (s.t < 500 && s.core.Y == 1.5f) || (s.t >= 3000 && s.t < 3200 && s.core.Y == -6.0f);
            const float sway = s.t >= 400 && s.t < 500 ? static_cast<float>(s.swayVel * s.units) : 0.0f;
            if (held) {
                EXPECT_FLOAT_EQ(s.core.X, sway);
                EXPECT_FLOAT_EQ(s.part1.X, 2 * sway);
                EXPECT_FLOAT_EQ(s.part2.X, 2 * sway);
            }
            if (s.t >= 500 && s.t < 3000) {
                EXPECT_EQ(s.core.Y, 1.5f);
            }
            if (s.t >= 3200) {
                EXPECT_EQ(s.core.Y, -6.0f);
            }
        }
        for (const Sample& s : second) {
            if (reliftedAt < 0 && s.core.Y == 1.5f) reliftedAt = s.t;
        }
        // 3.5 units up to 1.5, 7.5 down to -6, 7.5 back up, at 0.06 units per 16 ms.
        EXPECT_NEAR(liftedAt, 120 + 3.5 / 0.06, u + 0.01);
        EXPECT_NEAR(droppedAt, 3000 + 7.5 / 0.06, u + 0.01);
        EXPECT_NEAR(reliftedAt, 120 + 7.5 / 0.06, u + 0.01);
    }
}

TEST_F(StationFight, PartsSpinUpFromRestInEveryCycle) {
    for (int ms : frameTimes) {
        SCOPED_TRACE(ms);
        arrive(ms);
        bool restarted = false;
        for (const Sample& s : cycleAndInto(ms, 300)) {
            // The parts turn before a restart in the same frame.
            const double spunAt = s.tBefore + s.units;
            SCOPED_TRACE(spunAt);
            restarted = restarted || s.t < s.tBefore;
            EXPECT_EQ(s.partTurn, s.partTurn2);
            if (spunAt < 90) {
                EXPECT_EQ(s.partTurn, 0);
            } else {
                EXPECT_NEAR(s.partTurn, std::min((spunAt - 90) / 25, 4.0) * s.units, 0.01);
            }
        }
        EXPECT_TRUE(restarted);
    }
}

TEST_F(StationFight, VolleysOnlyInTheFireWindowsSingleThenThreeAbreast) {
    for (int ms : frameTimes) {
        SCOPED_TRACE(ms);
        arrive(ms);
        std::vector<Sample> first, second;
        split(cycleAndInto(ms, 700), first, second);
        for (const std::vector<Sample>* cycle : {&first, &second}) {
            double lastVolley = -1;
            bool firstWindowOpened = false, secondWindowOpened = false;
            for (const Sample& s : *cycle) {
                SCOPED_TRACE(s.t);
                const bool inWindow = (s.t >= 300 && s.t < 3000) || (s.t >= 3200 && s.t < 6200);
                // The first frame of each window fires at once.
                const bool opens = (!firstWindowOpened && s.t >= 300 && s.t < 3000) ||
                                   (!secondWindowOpened && s.t >= 3200 && s.t < 6200);
                if (s.t >= 300) firstWindowOpened = true;
                if (s.t >= 3200) secondWindowOpened = true;
                if (opens) {
                    EXPECT_GT(s.volley, 0);
                }
                if (s.volley == 0) continue;
                EXPECT_TRUE(inWindow);
                const bool single = s.t <= 600 || (s.t >= 3200 && s.t <= 3400);
                ASSERT_EQ(s.volley, single ? 1 : 3);
                EXPECT_EQ(s.volleyX[0], s.core.X);
                if (!single) {
                    EXPECT_FLOAT_EQ(s.volleyX[1], s.core.X - 1.8f);
                    EXPECT_FLOAT_EQ(s.volleyX[2], s.core.X + 1.8f);
                }
                if (lastVolley >= 0 && !opens) {
                    EXPECT_GE(s.t - lastVolley, 22.5 - 1e-9);
                    EXPECT_LT(s.t - lastVolley, 22.5 + s.units);
                }
                lastVolley = s.t;
            }
        }
    }
}

TEST_F(StationFight, CoreSpinsForwardAndSettlesOnADiagonal) {
    for (int ms : frameTimes) {
        SCOPED_TRACE(ms);
        arrive(ms);
        std::vector<Sample> first, second;
        split(cycleAndInto(ms, 100), first, second);
        bool settledMid = false;
        for (const Sample& s : first) {
            SCOPED_TRACE(s.t);
            const float turn = s.rc - s.rcBefore;
            const bool spinning = (s.t >= 800 && s.t < 3000) || (s.t >= 3800 && s.t < 6200);
            if (!spinning) {
                EXPECT_EQ(turn, 0);
            }
            // Settling may set it back by whole turns, never against the spin otherwise.
            if (turn < 0) {
                EXPECT_TRUE(isDiagonal(s.rc));
            }
            EXPECT_LE(turn, 3 * s.units + 0.01);
            if (s.t >= 1100 && s.t <= 2700) {
                EXPECT_NEAR(turn, 3 * s.units, 0.01);
            }
            if (!settledMid && s.t >= 3000) {
                EXPECT_TRUE(isDiagonal(s.rc)) << s.rc;
                settledMid = true;
            }
        }
        EXPECT_TRUE(settledMid);
        ASSERT_FALSE(second.empty());
        EXPECT_TRUE(isDiagonal(second.front().rc)) << second.front().rc;
    }
}

// The cycle lasts about 98 s; it restarts at the middle crossing near its end, or at its end.
TEST_F(StationFight, RestartsNearTheCycleEndAndFiresAgain) {
    for (int ms : frameTimes) {
        SCOPED_TRACE(ms);
        arrive(ms);
        std::vector<Sample> first, second;
        split(cycleAndInto(ms, 700), first, second);
        ASSERT_FALSE(second.empty());
        const Sample& restart = second.front();
        EXPECT_GE(restart.tBefore + restart.units, 6100);
        EXPECT_LT(restart.tBefore + restart.units, 6200 + restart.units);
        EXPECT_NEAR(first.size() * ms / 1000.0, 98, 1.5);
        EXPECT_EQ(restart.core.X, 0);
        EXPECT_EQ(restart.part1.X, 0);
        EXPECT_EQ(restart.t, 0);
        int volleys = 0;
        for (const Sample& s : second) volleys += s.volley;
        EXPECT_GT(volleys, 0);
    }
}

// Frame jitter can carry the core past the middle without a frame within 0.1 of it; the cycle's
// end restarts it all the same.
TEST_F(StationFight, RestartsAtTheCycleEndWhereverTheCoreIs) {
    struct Case {
        const char* name;
        float heldAtX;   // the core kept here from T 6050, its sway stopped
        bool inWindow;   // restarts before T 6200
    };
    for (int ms : frameTimes) {
        for (const Case& c : {Case{"centred", 0, true}, Case{"off centre", 2.5f, false},
                              Case{"just outside the middle", -0.2f, false}}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(ms);
            arrive(ms);
            w.bossTimer = 6040;
            Sample s;
            for (int i = 0; i < 1000 && (s.t >= s.tBefore); ++i) {
                if (w.bossTimer >= 6050) {
                    w.bossSwayVel = 0;
                    w.station->setPosition(vector3df(c.heldAtX, -2, -32));
                }
                s = step(ms);
            }
            ASSERT_LT(s.t, s.tBefore) << "no restart";
            const double reached = s.tBefore + s.units;
            if (c.inWindow) {
                EXPECT_GE(reached, 6100);
                EXPECT_LT(reached, 6100 + s.units + 0.001);
            } else {
                EXPECT_GE(reached, 6200);
                EXPECT_LT(reached, 6200 + s.units);
            }
            EXPECT_EQ(s.core, vector3df(0, -2, -32));
            EXPECT_EQ(s.part1, vector3df(0, -2, -32));
            EXPECT_EQ(s.part2, vector3df(0, -2, -32));
            EXPECT_EQ(w.bossCount, 0);
            EXPECT_EQ(w.bossSwayVel, 0);
            // Counted down once already in the restart's own frame.
            EXPECT_EQ(w.bossShotTimer, 20 - s.units);
            int volleys = 0;
            for (int i = 0; i < 400 * 16 / ms; ++i) volleys += step(ms).volley;
            EXPECT_GT(volleys, 0);
        }
    }
}

// The sway's step is scaled by the frame's length, so a fast machine does not fling the station
// off the field.
TEST_F(StationFight, SwayReachesTheSameExtremesAtAnyFrameRate) {
    for (int ms : {1, 16, 50}) {
        SCOPED_TRACE(ms);
        arrive(ms);
        float left = 0, right = 0;
        while (w.bossTimer < 2000) {
            const Sample s = step(ms);
            if (s.t < 500) continue;
            left = std::max(left, s.core.X);
            right = std::min(right, s.core.X);
            // The parts lead by one step.
            EXPECT_NEAR(s.part1.X - s.core.X, s.swayVel * s.units, 1e-4);
            EXPECT_EQ(s.part2, s.part1);
        }
        EXPECT_NEAR(left, 3.3, 0.15);
        EXPECT_NEAR(right, -3.3, 0.15);
    }
}

TEST_F(StationFight, ArmsOfTheHitShapeTurnWithTheCore) {
    struct Case {
        const char* what;
        float rc;
        vector3df at; // from the core at (2, 1.5, -32)
        bool hits;
    };
    const float d = static_cast<float>(14 * std::cos(vc::degtorad(45)));
    // Off the diagonals the arms are not their own mirror image, so a wrong turn shows.
    const float tipX30 = static_cast<float>(14 * std::cos(vc::degtorad(30)));
    const float tipZ30 = static_cast<float>(14 * std::sin(vc::degtorad(30)));
    const Case cases[] = {
        {"core", 0, {0, 0, 0}, true},
        {"top of the core", 0, {0, 5.9f, 0}, true},
        {"above the core", 0, {0, 6.1f, 0}, false},
        {"tip of the first arm", 0, {-16.9f, 0, 0}, true},
        {"past the tip", 0, {-17.1f, 0, 0}, false},
        {"raised sphere", 0, {-13, 5.9f, 0}, true},
        {"highest sphere", 0, {-12, 7.9f, 0}, true},
        {"lowest sphere", 0, {-12, -7.9f, 0}, true},
        {"arm toward +z", 0, {0, 0, 16.9f}, true},
        {"between the arms", 0, {-d, 0, d}, false},
        {"turned onto the diagonal", 45, {-d, 0, d}, true},
        {"turned off the -x tip", 45, {-16.9f, 0, 0}, false},
        {"a third of the way round", 30, {-tipX30, 0, tipZ30}, true},
        {"its mirror image", 30, {tipX30, 0, tipZ30}, false},
        {"quarter turn", 90, {-16.9f, 0, 0}, true},
        {"quarter turn, between", 90, {-d, 0, d}, false},
    };
    enterBossStage(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.bossPhase = cycling;
        w.bossTimer = 0;
        w.bossShotTimer = 20;
        w.frameTime = 0;
        w.station->setPosition(vector3df(2, 1.5f, -32));
        w.station->setRotation(vector3df(0, c.rc, 0));
        const double score = w.score;
        shoot(vector3df(2, 1.5f, -32) + c.at);
        vc::bossStage5Step(w);
        EXPECT_EQ(w.score - score, c.hits ? 100 : 0);
        for (vc::Bullet& b : w.bullets) vc::releaseBullet(w, b);
    }
}

TEST_F(StationFight, DestroyedStationSinksSpinningAndClearsTheStage) {
    arrive(16);
    frame(16);
    w.bossHealth = 0.1;
    shoot(w.station->getPosition());
    frame(16);
    ASSERT_EQ(w.bossPhase, vc::BossDestroyed);
    const int blastsBefore = played("resources/explo.wav");
    const float rc = w.station->getRotation().Y;
    const double seconds = secondsUntil([&] { return w.stageClear; }, 16, 10);
    const int frames = static_cast<int>(seconds * 1000 / 16);
    EXPECT_NEAR(seconds, 28 / 0.00625 / 1000, 0.04);
    for (auto* node : {w.station, w.stationC1, w.stationC2}) EXPECT_LT(node->getPosition().Y, -30);
    EXPECT_NEAR(w.station->getRotation().Y - rc, frames, 0.01);
    // One blast each time the clock passes 15 units: every 16th frame.
    EXPECT_NEAR(played("resources/explo.wav") - blastsBefore, frames / 16.0, 1.0);
}

TEST_F(StationFight, WreckBlastsGoOffInABoxAroundTheCore) {
    enterBossStage(5);
    w.bossPhase = vc::BossDestroyed;
    w.bossShotTimer = 15;
    w.frameTime = 16;
    w.station->setPosition(vector3df(1, -10, -32));
    // Depth, height, side: the top, the bottom and the middle of their ranges.
    vc::queueRandomForTest(32767);
    vc::queueRandomForTest(0);
    vc::queueRandomForTest(0);
    vc::bossStage5Step(w);
    const vc::Explosion* blast = nullptr;
    for (const vc::Explosion& e : w.explosions) {
        if (e.life != 0 && !blast) blast = &e;
    }
    ASSERT_NE(blast, nullptr);
    EXPECT_EQ(vc::nodeOf(w, *blast)->getPosition(), vector3df(1 - 2, -10.1f - 4, -32 + 2));
}

// Leaving stage 5 finishes the game: its ending comes first.
TEST_F(StationFight, DestroyedStationLeadsThroughTheStageExitIntoTheEnding) {
    arrive(16);
    w.bossHealth = 0.1;
    shoot(w.station->getPosition());
    for (int i = 0; i < 2000 && !w.stageAdvance; ++i) frame(16);
    ASSERT_TRUE(w.stageAdvance);
    // From here the finish empties the hull itself.
    for (int i = 0; i < 2000 && w.gameState == vc::GameState::Play; ++i) game.playFrame(16);
    EXPECT_EQ(w.gameState, vc::GameState::Victory);
    EXPECT_EQ(w.statBeatenGame, 1);
}

} // namespace
