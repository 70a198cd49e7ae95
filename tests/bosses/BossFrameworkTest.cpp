// The pieces every boss fight shares, on the stage 1 parameters.
#include "BossFixture.h"

#include "bosses/BossFight.h"
#include "stage/Combat.h"

TEST_F(BossFight, AVolleyFillsFreeSlotsAndSoundsOnlyWhenComplete) {
    enterBossStage(1);
    const float xs[] = {-1, 0, 1};
    EXPECT_EQ(vc::bossVolley(w, xs, 3, -20), 3);
    EXPECT_EQ(shotsOfKind(vc::EnemyShot), 3);
    EXPECT_EQ(played("resources/shoot.wav"), 1);
    for (int i = 0; i < vc::bulletPoolSize - 4; ++i) vc::bossVolleyShot(w, 0, -10);
    EXPECT_EQ(vc::bossVolley(w, xs, 3, -20), 1);
    EXPECT_EQ(played("resources/shoot.wav"), 1);
}
