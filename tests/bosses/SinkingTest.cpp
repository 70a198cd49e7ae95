// A destroyed boss's sinking: the wreck goes down in one last blast, and what the sinking adds to
// the wreck blasts of play is drawing and sound only: no random number, no slot of the explosion
// pool, so a replay plays the same game.
#include "BossFixture.h"

#include "bosses/Battleship.h"
#include "bosses/Destroyer.h"
#include "bosses/Sinking.h"
#include "bosses/Station.h"
#include "stage/Combat.h"
#include "stage/PoolResets.h"

namespace {

using irr::core::vector3df;

int burning(const vc::World& w) {
    return static_cast<int>(
        std::count_if(std::begin(w.explosions), std::end(w.explosions), [](const vc::Explosion& e) { return e.life > 0; }));
}

int wreckFiresBurning(const vc::World& w) {
    return static_cast<int>(std::count_if(std::begin(w.wreckFireLife), std::end(w.wreckFireLife),
                                          [](float life) { return life > 0; }));
}

} // namespace

TEST_F(BossFight, TheWreckGoesDownInOneLastBlastAndDrawsNoRandomNumberOfItsOwn) {
    struct Case {
        int stage;
        void (*step)(vc::World&);
        int drawsPerBlast; // the wreck position of play: its random numbers
    };
    const Case cases[] = {{1, vc::bossStage1Step, 3}, {3, vc::bossStage3Step, 2}, {5, vc::bossStage5Step, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        vc::resetPoolsForNextStage(w); // as the stage before it was left
        enterBossStage(c.stage);
        const vc::BossParameters& boss = vc::bossParameters(w.stage);
        for (int i = 0; i < boss.nodeCount; ++i) (w.*boss.nodes[i])->setPosition(vector3df(0, -2, -30));
        w.bossPhase = vc::BossDestroyed;
        w.bossShotTimer = 0;
        w.shake = 0;
        w.stageClear = false;
        game.sound().forget();
        vc::seedRandom(5);

        int lastBlasts = 0, mostBurning = 0;
        for (int frame = 0; frame < 1000 && !w.stageClear; ++frame) {
            const bool before = w.wreckFinalBlast;
            w.frameTime = 16;
            c.step(w);
            vc::explosionStep(w);
            mostBurning = std::max(mostBurning, burning(w));
            if (before || !w.wreckFinalBlast) continue;
            ++lastBlasts;
            const float y = (w.*boss.nodes[0])->getPosition().Y;
            EXPECT_LT(y, vc::lastBlastBelowY);
            EXPECT_GT(y, vc::lastBlastBelowY - 0.2f) << "in the first frame past its height";
            EXPECT_GE(wreckFiresBurning(w), 5) << "flash, fireball, fires through the hull and debris";
            EXPECT_GT(w.shake, 20) << "harder than a wreck blast's shake";
            EXPECT_FALSE(w.shakeSmall);
        }
        ASSERT_TRUE(w.stageClear);
        EXPECT_EQ(lastBlasts, 1);
        // Only the wreck blasts of play are in the explosion pool: one at a time, the last one
        // still burning when the next goes off.
        EXPECT_LE(mostBurning, 2);

        // The random numbers drawn are the wreck positions' and no more.
        const int blasts = played("resources/explo.wav") - vc::lastBlastBooms;
        ASSERT_GT(blasts, 0);
        const std::uint32_t after = vc::randomState();
        vc::seedRandom(5);
        for (int i = 0; i < blasts * c.drawsPerBlast; ++i) vc::random(1);
        EXPECT_EQ(vc::randomState(), after);
    }
}

// The next stage and a game over put every fire out, and the next sinking has its last blast again.
TEST_F(BossFight, AStageAdvancePutsTheWreckFiresOut) {
    enterBossStage(3);
    w.destroyer->setPosition(vector3df(0, -2, -15));
    w.bossPhase = vc::BossDestroyed;
    for (int frame = 0; frame < 200 && !w.wreckFinalBlast; ++frame) {
        w.frameTime = 16;
        vc::bossStage3Step(w);
    }
    ASSERT_TRUE(w.wreckFinalBlast);
    ASSERT_GT(wreckFiresBurning(w), 0);
    vc::resetPoolsForNextStage(w);
    EXPECT_EQ(wreckFiresBurning(w), 0);
    EXPECT_FALSE(w.wreckFinalBlast);
    for (irr::scene::IParticleSystemSceneNode* node : w.wreckFireNodes) EXPECT_EQ(node->getEmitter(), nullptr);
}
