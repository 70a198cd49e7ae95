// The battleship, boss of stage 1: whole cycles of its fight run by the real Play frame at fast,
// ordinary and slow frame rates, its hit shape and its sinking.
#include "BossFixture.h"

#include "bosses/Battleship.h"
#include "stage/Combat.h"
#include "stage/GameRules.h"
#include "stage/PoolResets.h"

#include <cmath>
#include <vector>

namespace {

using irr::core::vector3df;

constexpr int waves = 2, attack = 3, retreat = 4, turnBack = 5;

// A moment of the fight: when, and where the hull lay.
struct Moment {
    long frame = -1;
    vector3df at;
    float heading = 0;
};

struct Volley {
    long frame;
    int phase;
    vector3df hull;
    std::vector<vector3df> shots; // in slot order
};

struct Launch {
    long frame;
    vc::AIShip ship;
    bool lowMesh;
    bool slotWasFree; // else the slot's last ship left in this very frame
    float slotVx;     // the slot's vx before the frame
};

// What one run of the fight showed, frame by frame.
struct FightLog {
    std::vector<std::pair<int, Moment>> phaseStarts; // phase entered, in order
    std::vector<Moment> turnsDone;                   // heading reached 180 exactly in phase 3
    std::vector<Volley> volleys;
    std::vector<Launch> launches;
};

class BattleshipFight : public BossFight {
protected:
    Moment now(long frameIndex) {
        return Moment{frameIndex, w.battleship->getPosition(), w.battleship->getRotation().Y};
    }

    // Boss bullets fired this frame: enemy shots just off the bow, where nothing else starts.
    std::vector<vector3df> shotsFiredThisFrame() {
        std::vector<vector3df> shots;
        const float z = w.battleship->getPosition().Z + 13;
        for (const vc::Bullet& b : w.bullets)
            if (b.free == 0 && b.kind == vc::EnemyShot && b.z == z) shots.push_back(vector3df(b.x, b.y, b.z));
        return shots;
    }

    // Frames of ms until stop holds, logging phase changes, the turn's end, volleys and launches.
    FightLog record(int ms, double limitSeconds, const std::function<bool(const FightLog&)>& stop) {
        FightLog log;
        const long limit = static_cast<long>(limitSeconds * 1000 / ms);
        for (long f = 1; f <= limit && !stop(log); ++f) {
            const int phaseBefore = w.bossPhase;
            const float headingBefore = w.battleship->getRotation().Y;
            bool freeBefore[vc::shipPoolSize];
            float vxBefore[vc::shipPoolSize];
            for (int i = 0; i < vc::shipPoolSize; ++i) {
                freeBefore[i] = w.ships[i].free != 0;
                vxBefore[i] = w.ships[i].vx;
            }
            frame(ms);
            if (w.bossPhase != phaseBefore) log.phaseStarts.push_back({w.bossPhase, now(f)});
            if (phaseBefore == attack && headingBefore != 180 && w.battleship->getRotation().Y == 180)
                log.turnsDone.push_back(now(f));
            std::vector<vector3df> shots = shotsFiredThisFrame();
            if (!shots.empty()) log.volleys.push_back(Volley{f, phaseBefore, w.battleship->getPosition(), shots});
            // Fighters move in the ship step before the boss step, so only this frame's are still at -35.
            for (int i = 0; i < vc::shipPoolSize; ++i) {
                const vc::AIShip& s = w.ships[i];
                if (s.free == 0 && s.kind <= vc::lastFighterKind && s.z == -35.0f)
                    log.launches.push_back(Launch{f, s, vc::nodeOf(w, s) && vc::nodeOf(w, s)->getMesh() == w.enemyLowMesh, freeBefore[i],
                                                  vxBefore[i]});
            }
        }
        return log;
    }

    // The first frame at which the phase was entered for the given time (0 = first time).
    static Moment start(const FightLog& log, int phase, int occurrence = 0) {
        for (const auto& entry : log.phaseStarts)
            if (entry.first == phase && occurrence-- == 0) return entry.second;
        return Moment{};
    }
};

// Frames a clock needs to advance by `units`, at u units per frame.
long framesFor(double units, double u) { return static_cast<long>(std::ceil(units / u)); }

// The x of each bullet of a volley pattern, as the fans are laid out about the bow.
std::vector<float> volleyXs(const char* pattern, float bx) {
    const std::string name(pattern);
    std::vector<float> xs;
    if (name == "Narrow")
        for (int n = 0; n < 3; ++n) xs.push_back(static_cast<float>(bx - 0.18 + 0.18 * n));
    if (name == "Spread")
        for (int n = 0; n < 5; ++n) xs.push_back(static_cast<float>(bx - 2.5 + 1.25 * n));
    if (name == "Wide" || name == "Close") {
        const double inner = name == "Wide" ? 1.8 : 1.2;
        for (int n = 0; n < 6; ++n)
            xs.push_back(static_cast<float>(n <= 2 ? bx - inner - 0.18 * n : bx + inner + 0.18 * (n - 2)));
    }
    return xs;
}

// A fight from the boss mark to the second attack, at one frame time.
class BattleshipCycle : public BattleshipFight, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        BattleshipFight::SetUp();
        ms = GetParam();
        u = ms / 16.0;
        enterBossStage(1);
        ASSERT_NE(w.battleship, nullptr);
        // Each slot remembers a sideways speed of its own; a launched fighter keeps it.
        for (int i = 0; i < vc::shipPoolSize; ++i) w.ships[i].vx = 0.001f * static_cast<float>(i + 1);
        log = record(ms, 200, [](const FightLog& l) { return l.turnsDone.size() == 2; });
        ASSERT_EQ(log.turnsDone.size(), 2u);
    }
    double seconds(long frames) const { return frames * ms / 1000.0; }
    // Two frames' slack, for where a clamp or a clock ends within a frame.
    double slack() const { return 2 * ms / 1000.0; }

    int ms = 16;
    double u = 1;
    FightLog log;
};

TEST_P(BattleshipCycle, PhasesTakeTheirTimesAndEndOnExactClamps) {
    // Arrival: 62.6 units at 0.00625 per ms, settled exactly on its station.
    const Moment arrived = start(log, waves);
    EXPECT_NEAR(seconds(arrived.frame), 10.0, 0.05 + slack());
    EXPECT_EQ(arrived.at, vector3df(-2.4f, -2, -40));
    EXPECT_EQ(arrived.heading, 270);

    // Waves: 1340 units; each wave's clock loses what it ran past its mark.
    const Moment attackStart = start(log, attack);
    EXPECT_NEAR(seconds(attackStart.frame - arrived.frame), 21.44, 20 * ms / 1000.0);

    // Attack: the turn from 270 takes 14.4 s; x is already 0 by then and both are set exactly.
    const Moment turned = log.turnsDone[0];
    EXPECT_NEAR(seconds(turned.frame - attackStart.frame), 14.4, slack());
    EXPECT_EQ(turned.at.X, 0.0f);
    EXPECT_EQ(turned.at.Z, -40.0f);

    const Moment retreatStart = start(log, retreat);
    EXPECT_NEAR(seconds(retreatStart.frame - turned.frame), 16.0, slack());
    EXPECT_EQ(retreatStart.at.Z, -26.0f);
    const Moment turnBackStart = start(log, turnBack);
    EXPECT_NEAR(seconds(turnBackStart.frame - retreatStart.frame), 16.0, slack());
    EXPECT_EQ(turnBackStart.at.Z, -46.0f);

    // Turn back, then the second cycle from where the retreat left the hull.
    const Moment wavesAgain = start(log, waves, 1);
    EXPECT_NEAR(seconds(wavesAgain.frame - turnBackStart.frame), 14.4, slack());
    EXPECT_EQ(wavesAgain.at, vector3df(-2.4f, -2, -46));
    EXPECT_EQ(wavesAgain.heading, 270);
    const Moment attackAgain = start(log, attack, 1);
    EXPECT_EQ(attackAgain.at.Z, -46.0f);
    EXPECT_EQ(log.turnsDone[1].at, vector3df(0, -2, -46));
}

TEST_P(BattleshipCycle, VolleysFollowTheFansInTurnEveryThirtyUnits) {
    const Moment turned = log.turnsDone[0];
    const Moment turnBackStart = start(log, turnBack);
    ASSERT_FALSE(log.volleys.empty());
    EXPECT_EQ(log.volleys[0].frame - turned.frame, 1 + framesFor(10, u)) << "first volley 10 units after the turn";

    // Volleys of the first attack and retreat: the fans in turn, the count running on into the
    // retreat, one every 30 units, just off the bow in the field.
    const char* const attackOrder[] = {"Narrow", "Wide", "Spread", "Close"};
    const char* const retreatOrder[] = {"Narrow", "Wide", "Close"};
    int count = 0;
    long lastFrame = -1;
    for (const Volley& v : log.volleys) {
        if (v.frame > turnBackStart.frame) break;
        SCOPED_TRACE(::testing::Message() << "volley " << count << " in phase " << v.phase);
        const char* pattern = v.phase == attack ? attackOrder[count % 4] : retreatOrder[count % 3];
        SCOPED_TRACE(pattern);
        const std::vector<float> xs = volleyXs(pattern, v.hull.X);
        ASSERT_EQ(v.shots.size(), xs.size());
        for (size_t n = 0; n < xs.size(); ++n) {
            EXPECT_FLOAT_EQ(v.shots[n].X, xs[n]) << "bullet " << n;
            EXPECT_EQ(v.shots[n].Y, -2.0f);
            EXPECT_EQ(v.shots[n].Z, v.hull.Z + 13);
        }
        if (lastFrame >= 0) {
            EXPECT_EQ(v.frame - lastFrame, framesFor(30, u));
        }
        lastFrame = v.frame;
        ++count;
    }
    // Attack and retreat each last 1000 units; the cooldown ends on a frame boundary.
    EXPECT_NEAR(count, 2 * 1000 / (framesFor(30, u) * u), 2);
    EXPECT_TRUE(std::none_of(log.volleys.begin(), log.volleys.end(), [&](const Volley& v) {
        return v.frame <= turned.frame || (v.frame > turnBackStart.frame && v.frame <= log.turnsDone[1].frame);
    })) << "no volleys while turning or launching";
}

TEST_P(BattleshipCycle, WavesLaunchTheTableFightersCloseInKeepingTheirSidewaysSpeed) {
    ASSERT_NE(w.enemyLowMesh, nullptr);
    ASSERT_NE(w.enemyLowMesh, w.enemyMlowMesh);
    const Moment arrived = start(log, waves);
    const Moment attackStart = start(log, attack);
    std::vector<Launch> cycle1;
    for (const Launch& l : log.launches)
        if (l.frame <= attackStart.frame) cycle1.push_back(l);
    ASSERT_EQ(cycle1.size(), 33u);
    int vxChecked = 0;

    // The first cycle's fighters, by the wave tables: z -35, the detailed mesh, the slot's own vx.
    struct Fighter {
        float x, y;
        int kind;
    };
    const std::vector<std::vector<Fighter>> patterns = {
        {{3.8f, -1.0f, 4}},
        {{0, -1.0f, 10}},
        {{-3.8f, -1.0f, 4}},
        {{-3.8f, -2.6f, 5}, {0, -2.6f, 5}, {3.8f, -2.6f, 5}},
        {{-3.8f, -2.6f, 0}, {0, -1.0f, 15}, {3.8f, -2.6f, 0}},
        {{-3.8f, -1.0f, 10}, {0, -2.6f, 5}, {3.8f, -1.0f, 10}},
        {{-3.8f, -2.6f, 4}},
        {{0, -2.6f, 5}},
        {{3.8f, -2.6f, 4}},
        {{-3.8f, -1.0f, 15}, {0, -1.0f, 0}, {3.8f, -1.0f, 15}},
    };
    const double pauseAfter[] = {10, 10, 120, 120, 120, 120, 10, 10, 120, 120};
    size_t next = 0;
    long waveFrame = -1;
    for (int wave = 0; wave < 19; ++wave) {
        const int p = wave > 9 ? wave - 10 : wave;
        SCOPED_TRACE(::testing::Message() << "wave " << wave);
        if (wave > 0) {
            const int before = wave - 1;
            const double pause = pauseAfter[before > 9 ? before - 10 : before];
            EXPECT_EQ(cycle1[next].frame - waveFrame, framesFor(pause, u));
        } else {
            EXPECT_EQ(cycle1[next].frame - arrived.frame, framesFor(60, u));
        }
        waveFrame = cycle1[next].frame;
        for (size_t n = 0; n < patterns[p].size(); ++n, ++next) {
            SCOPED_TRACE(::testing::Message() << "fighter " << n);
            const Launch& l = cycle1[next];
            const vc::AIShip& s = l.ship;
            EXPECT_EQ(l.frame, waveFrame);
            EXPECT_EQ(s.x, patterns[p][n].x);
            EXPECT_EQ(s.y, patterns[p][n].y);
            EXPECT_EQ(s.z, -35.0f);
            EXPECT_EQ(s.kind, patterns[p][n].kind);
            EXPECT_EQ(s.hp, 5);
            EXPECT_EQ(s.reload, s.kind % 5 == 0 && s.kind > 0 ? 30 : -1);
            EXPECT_TRUE(l.lowMesh);
            if (l.slotWasFree) {
                EXPECT_EQ(s.vx, l.slotVx);
                ++vxChecked;
            }
        }
    }
    EXPECT_GT(vxChecked, 20);
}

INSTANTIATE_TEST_SUITE_P(Battleship, BattleshipCycle, ::testing::Values(16, 4, 50),
                         [](const ::testing::TestParamInfo<int>& frameTime) {
                             return std::to_string(frameTime.param) + "ms";
                         });

// A hull held still (no time passes) at (1, -2, -30) with a player shot placed at a point.
class BattleshipHitShape : public BattleshipFight {
protected:
    void SetUp() override {
        BattleshipFight::SetUp();
        enterBossStage(1);
        w.bossPhase = waves;
        w.bossTimer = 0;
        w.frameTime = 0;
        w.battleship->setPosition(vector3df(1, -2, -30));
    }
    bool shotHits(float heading, const vector3df& point) {
        w.battleship->setRotation(vector3df(0, heading, 0));
        vc::Bullet& shot = w.bullets[0];
        vc::launchShot(w, shot, point, vc::ShotLook{vc::PlayerShot, w.firePurpleTexture, vc::shipScale, 0.2f, 600, 700});
        const double healthBefore = w.bossHealth;
        vc::bossStage1Step(w);
        const bool hit = shot.free != 0;
        EXPECT_EQ(w.bossHealth < healthBefore, hit);
        return hit;
    }
};

TEST_F(BattleshipHitShape, FourSpheresAlongTheKeelTurnWithTheHull) {
    // Each point lies 3.9 off the keel beside one sphere's centre and in no other sphere; the
    // misses lie just outside. Broadside the bow points to -x, facing the player to -z.
    struct Case {
        const char* what;
        float heading;
        vector3df point;
        bool hits;
    };
    const float s = std::sqrt(0.5f);
    const Case cases[] = {
        {"broadside, bow sphere", 270, {1 - 9, -2, -30 + 3.9f}, true},
        {"broadside, fore sphere", 270, {1 - 4, -2, -30 - 3.9f}, true},
        {"broadside, stern sphere", 270, {1 + 7.6f, -2, -30 + 3.9f}, true},
        {"broadside, aft sphere", 270, {1 + 2, -2, -30 - 3.9f}, true},
        {"broadside, beyond the bow", 270, {1 - 13.1f, -2, -30}, false},
        {"broadside, beyond the stern", 270, {1 + 11.7f, -2, -30}, false},
        {"broadside, off the side", 270, {1 - 4, -2, -30 + 4.1f}, false},
        {"facing, bow sphere", 180, {1 + 3.9f, -2, -30 - 9}, true},
        {"facing, fore sphere", 180, {1 - 3.9f, -2, -30 - 4}, true},
        {"facing, stern sphere", 180, {1 + 3.9f, -2, -30 + 7.6f}, true},
        {"facing, aft sphere", 180, {1 - 3.9f, -2, -30 + 2}, true},
        {"facing, where the broadside bow was", 180, {1 - 9, -2, -30}, false},
        {"half turned, bow sphere", 225, {1 - 9 * s, -2, -30 - 9 * s}, true},
        {"half turned, stern sphere", 225, {1 + 7.6f * s, -2, -30 + 7.6f * s}, true},
        {"half turned, beyond the bow", 225, {1 - 13.1f * s, -2, -30 - 13.1f * s}, false},
        {"above the field", 270, {1, 2.1f, -30}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shotHits(c.heading, c.point), c.hits);
        if (w.bullets[0].free == 0) vc::releaseBullet(w, w.bullets[0]);
    }
}

// The wreck blast's place around the sinking hull at (1, -2, -30): the side first, then the two
// distances. The hull has sunk 0.1 and turned 1 degree by then.
TEST_F(BattleshipFight, WreckBlastsGoOffBesideTheHull) {
    struct Case {
        const char* what;
        float heading; // before the step's turn
        int rolls[3];  // 15-bit values: side, then the two distances
        vector3df at;
    };
    const Case cases[] = {
        {"broadside, far side", 269, {32767, 32767, 0}, {1 - 2, -2.1f, -30 - 3}},
        {"broadside, near side", 269, {0, 32767, 32767}, {1 + 7, -2.1f, -30 + 3}},
        {"facing, far side", 179, {32767, 0, 32767}, {1, -2.1f, -30 - 5}},
        {"facing, near side", 179, {16383, 32767, 0}, {1, -2.1f, -30 + 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        enterBossStage(1);
        w.bossPhase = vc::BossDestroyed;
        w.bossShotTimer = 20;
        w.frameTime = 16;
        w.battleship->setPosition(vector3df(1, -2, -30));
        w.battleship->setRotation(vector3df(0, c.heading, 0));
        for (vc::Explosion& e : w.explosions) e.life = 0;
        vc::clearRandomQueueForTest();
        for (int roll : c.rolls) vc::queueRandomForTest(roll);
        vc::bossStage1Step(w);
        EXPECT_EQ(w.bossShotTimer, 0);
        ASSERT_EQ(w.explosions[0].life, 20);
        const vector3df at = vc::nodeOf(w, w.explosions[0])->getPosition();
        EXPECT_NEAR(at.X, c.at.X, 1e-4);
        EXPECT_NEAR(at.Y, c.at.Y, 1e-4);
        EXPECT_NEAR(at.Z, c.at.Z, 1e-4);
    }
}

class BattleshipSinking : public BattleshipFight, public ::testing::WithParamInterface<int> {};

// Shot down on arrival: it sinks out of the field in 4.48 s, one wreck blast per 20 units passed.
TEST_P(BattleshipSinking, StageClearedOnceSunkWithOneBlastPerInterval) {
    const int ms = GetParam();
    const double u = ms / 16.0;
    enterBossStage(1);
    ASSERT_GT(secondsUntil([&] { return w.bossPhase == waves; }, ms, 12), 0);
    w.bossHealth = 0.1;
    vc::launchShot(w, w.bullets[0], w.battleship->getPosition(),
                   vc::ShotLook{vc::PlayerShot, w.firePurpleTexture, vc::shipScale, 0.2f, 600, 700});
    frame(ms);
    ASSERT_EQ(w.bossPhase, vc::BossDestroyed);

    std::vector<long> blastFrames;
    long f = 0;
    while (!w.stageClear && f < 10000 / ms) {
        const double before = w.bossShotTimer;
        frame(ms);
        ++f;
        if (w.bossShotTimer < before) blastFrames.push_back(f);
    }
    EXPECT_NEAR(f * ms / 1000.0, 4.48, 2 * ms / 1000.0);
    EXPECT_LT(w.battleship->getPosition().Y, -30);
    ASSERT_GE(blastFrames.size(), 2u);
    const long interval = static_cast<long>(std::floor(20 / u)) + 1;
    for (size_t i = 1; i < blastFrames.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "blast " << i);
        EXPECT_EQ(blastFrames[i] - blastFrames[i - 1], interval);
    }
}

INSTANTIATE_TEST_SUITE_P(Battleship, BattleshipSinking, ::testing::Values(16, 4, 50),
                         [](const ::testing::TestParamInfo<int>& frameTime) {
                             return std::to_string(frameTime.param) + "ms";
                         });

} // namespace
