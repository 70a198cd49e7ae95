#include "stage/ShipKinds.h"

#include <gtest/gtest.h>

namespace {

TEST(ShipKinds, HitPointsAndFirstReload) {
    for (int kind = 0; kind <= 23; ++kind) EXPECT_EQ(vc::setHP(static_cast<std::int8_t>(kind)), 5) << kind;
    EXPECT_EQ(vc::setHP(40), 5);
    EXPECT_EQ(vc::setHP(50), 5);
    struct Case {
        std::int8_t kind;
        int hp;
    };
    for (const Case c : {Case{'B', 40}, Case{'E', 40}, Case{'C', 80}, Case{'F', 80}, Case{'D', 120}, Case{'G', 120},
                         Case{'A', 5}, Case{'H', 5}, Case{-1, 5}})
        EXPECT_EQ(vc::setHP(c.kind), c.hp) << int(c.kind);

    struct Reload {
        std::int8_t kind;
        int reload;
    };
    for (const Reload c : {Reload{-5, -1}, Reload{0, -1}, Reload{4, -1}, Reload{5, 30}, Reload{19, 30},
                           Reload{20, -1}, Reload{23, -1}, Reload{24, 30}, Reload{40, 30}, Reload{127, 30}})
        EXPECT_EQ(vc::setReloading(c.kind), c.reload) << int(c.kind);
}

TEST(ShipKinds, BossWavesFoldAndAnswerOutsideTheirFighters) {
    struct Case {
        std::int8_t n;
        int wave;
        double y;
        int kind;
    };
    const Case cases[] = {
        {0, 0, -1.0, 4},   {2, 1, -1.0, 10}, {1, 4, -1.0, 15},  {0, 4, -2.6, 0},  {1, 5, -2.6, 5},
        {2, 9, -1.0, 15},  {1, 9, -1.0, 0},  {1, 14, -1.0, 15}, {1, 19, -1.0, 0}, {0, 13, -2.6, 5},
        {0, 20, -2.0, 0},  // 20 folds to 10, outside the table
        {0, -1, -2.0, 0},
        {3, 4, -2.0, 0},   // fighter index outside 0 to 2 where the wave depends on it
        {3, 5, -2.0, 0},
        {3, 3, -2.6, 0},   // wave 3: the height is the same for all, the kind is not given past n = 2
        {3, 9, -1.0, 0},
        {7, 0, -1.0, 4},   // waves that do not depend on n answer for any n
        {-1, 8, -2.6, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << int(c.n) << " wave " << c.wave);
        EXPECT_DOUBLE_EQ(vc::setY(c.n, c.wave), c.y);
        EXPECT_EQ(vc::setKind(c.n, c.wave), c.kind);
    }
}

} // namespace
