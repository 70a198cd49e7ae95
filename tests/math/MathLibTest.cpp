/*
 * Pins down the results of the math library: random numbers, the functions that take a count
 * before their values, scalar helpers and plane geometry. Tests that need certain random numbers
 * queue the raw 15-bit values first and then call the function, which uses them in the order
 * queued; the generator tests seed it and draw real ones. Exact comparison is used where the
 * result should be exact, and a tolerance where rounding in pi or the trigonometry shows.
 */
#include "math/MathLib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

using vc::pi;

class ForcedRandom : public ::testing::Test {
protected:
    // Runs even when a test fails part way, so forced values it did not use cannot reach the next
    // test.
    ~ForcedRandom() override { vc::clearRandomQueueForTest(); }
};

TEST_F(ForcedRandom, RandomSpansZeroToXInclusive) {
    vc::queueRandomForTest(0);
    vc::queueRandomForTest(32767);
    vc::queueRandomForTest(16383);
    EXPECT_EQ(vc::random(10), 0.0);
    EXPECT_EQ(vc::random(10), 10.0);
    // The raw value is divided by 32767, not 32768, which is why the largest one gives exactly x;
    // 16383 gives about 4.99985.
    EXPECT_DOUBLE_EQ(vc::random(10), 16383.0 / 32767.0 * 10);
}

TEST_F(ForcedRandom, ChooseStaysInsideItsList) {
    vc::queueRandomForTest(0);
    vc::queueRandomForTest(32767);  // random(3) is exactly 3 here
    vc::queueRandomForTest(32766);
    vc::queueRandomForTest(10923);  // 1.00003: the second value
    EXPECT_EQ(vc::choose(3, 10, 20, 30), 10);
    EXPECT_EQ(vc::choose(3, 10, 20, 30), 30);
    // 32766 gives about 2.9999, which is cut down to index 2. The exact 3 before it has no fourth
    // value to pick and must give the last one as well.
    EXPECT_EQ(vc::choose(3, 10, 20, 30), 30);
    EXPECT_EQ(vc::choose(3, 10, 20, 30), 20);
}

TEST_F(ForcedRandom, CountsBelowOneStillPickFromTheValuesGiven) {
    // random(0) is 0 whatever the generator yields, so the first value; never a slot before it.
    for (int count : {0, -1, -127}) {
        SCOPED_TRACE(count);
        vc::queueRandomForTest(32767);
        EXPECT_EQ(vc::choose(count, 10, 20), 10);
        EXPECT_EQ(vc::median(count, 10, 20), 10);
    }
}

TEST(Generator, YieldsFifteenBitsAndEveryValueTurnsUp) {
    vc::seedRandom(1234u * 1000u);
    std::set<int> seen;
    // Both start outside the 15-bit range, so the first draw replaces them.
    int low = 1 << 20, high = -1;
    for (int i = 0; i < 2000000; ++i) {
        const int r = vc::nextRandom15();
        low = r < low ? r : low;
        high = r > high ? r : high;
        seen.insert(r);
    }
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 32767);
    // Two million draws are about 61 for each of the 32768 values, so a sound generator has
    // practically no chance of missing one, and the fixed seed makes the result repeatable.
    EXPECT_EQ(seen.size(), 32768u);
}

TEST(Generator, SameSeedSameSequenceAndZeroSeedStillRuns) {
    vc::seedRandom(42);
    const int a = vc::nextRandom15(), b = vc::nextRandom15();
    vc::seedRandom(42);
    EXPECT_EQ(vc::nextRandom15(), a);
    EXPECT_EQ(vc::nextRandom15(), b);
    vc::seedRandom(0);
    std::set<int> values;
    for (int i = 0; i < 100; ++i) values.insert(vc::nextRandom15());
    // Leaves room for a few repeats among 100 draws but fails a generator that sticks at one value
    // or runs in a short cycle.
    EXPECT_GT(values.size(), 90u);
}

TEST(CountFirst, MinAndMaxClampAndKeepTheFirstOfEquals) {
    EXPECT_EQ(vc::min(2, 127, 130.5), 127);
    EXPECT_EQ(vc::max(2, 0, -3), 0);
    EXPECT_EQ(vc::min(3, 5, -2, 7), -2);
    EXPECT_EQ(vc::max(4, 1, 9, 3, 9), 9);
    EXPECT_EQ(vc::min(1, 4.5), 4.5);
    // Only a strictly smaller or larger value replaces the current one: -0.0 vs 0.0 shows which is kept.
    EXPECT_FALSE(std::signbit(vc::min(2, 0.0, -0.0)));
    // The sign bit is read because -0.0 == 0.0 is true, so EXPECT_EQ could not tell which of the
    // two was kept.
    EXPECT_TRUE(std::signbit(vc::max(2, -0.0, 0.0)));
    // The count says how many values take part.
    EXPECT_EQ(vc::min(2, 5, 6, -100), 5);
    // A NaN first stays; later NaNs never replace.
    EXPECT_TRUE(std::isnan(vc::min(2, NAN, 1.0)));
    // Every comparison with NaN is false, so it never counts as larger.
    EXPECT_EQ(vc::max(2, 1.0, NAN), 1.0);
}

TEST(CountFirst, MeanAndMedian) {
    EXPECT_EQ(vc::mean(3, 1, 2, 6), 3);
    EXPECT_TRUE(std::isnan(vc::meanOf(0, nullptr)));
    EXPECT_EQ(vc::median(4, 3, 1, 4, 2), 2);  // lower middle for an even count
    EXPECT_EQ(vc::median(3, 3, 1, 2), 2);
    EXPECT_EQ(vc::median(1, 8), 8);
    EXPECT_EQ(vc::median(5, 5, 5, 1, 5, 9), 5);
    // Equal values each count: six values in order are -1, -1, -1, 7, 7, 7, and the lower middle
    // is the third.
    EXPECT_EQ(vc::median(6, -1, -1, -1, 7, 7, 7), -1);
    EXPECT_EQ(vc::median(2, 10, -10), -10);
}

TEST(Scalar, SmallFunctions) {
    // The fraction is measured up from the next lower integer: -1.25 lies 0.75 above -2.
    EXPECT_EQ(vc::frac(-1.25), 0.75);
    EXPECT_EQ(vc::frac(2.5), 0.5);
    EXPECT_EQ(vc::sign(0), 0);
    EXPECT_EQ(vc::sign(-0.001), -1);
    EXPECT_EQ(vc::sign(3), 1);
    EXPECT_EQ(vc::abs(-2.5), 2.5);
    EXPECT_EQ(vc::sqr(-3), 9);
    EXPECT_EQ(vc::power(2, 10), 1024);
    EXPECT_DOUBLE_EQ(vc::logn(2, 8), 3);
    EXPECT_DOUBLE_EQ(vc::log2(1024), 10);
    EXPECT_DOUBLE_EQ(vc::ln(std::exp(2.0)), 2);
    EXPECT_TRUE(std::isnan(vc::arcsin(2)));
    EXPECT_DOUBLE_EQ(vc::arctan2(1, 0), pi / 2);  // y first
    EXPECT_DOUBLE_EQ(vc::arctan2(0, -1), pi);
    EXPECT_DOUBLE_EQ(vc::degtorad(180), pi);
    EXPECT_DOUBLE_EQ(vc::radtodeg(pi / 2), 90);
}

TEST(Geometry, DistancesAndLengthdir) {
    EXPECT_EQ(vc::point_distance(0, 0, 3, 4), 5);
    // The differences are 2, 3 and 6, and 4 + 9 + 36 = 49.
    EXPECT_EQ(vc::point_distance3d(1, 2, 3, 3, 5, 9), 7);
    // Angles are in degrees here, unlike the radians of point_direction. The cosine of a rounded
    // pi / 2 is not quite zero, hence the tolerance.
    EXPECT_NEAR(vc::lengthdir_x(2, 90), 0, 1e-15);
    EXPECT_DOUBLE_EQ(vc::lengthdir_y(2, 90), 2);  // no change of sign
    EXPECT_DOUBLE_EQ(vc::lengthdir_x(2, 180), -2);
}

struct Direction {
    double x1, y1, x2, y2;
    double up;    // point_direction: y grows upwards
    double down;  // point_direction2: y grows downwards
};

// The two expected angles mirror each other: down is 2π - up, apart from 0, which stays 0. The
// last case starts away from the origin, so it fails if the start point is ignored.
TEST(Geometry, PointDirectionCoversTheFullCircle) {
    const Direction cases[] = {
        {0, 0, 1, 0, 0, 0},
        {0, 0, -1, 0, pi, pi},
        {0, 0, 0, 1, pi / 2, 3 * pi / 2},
        {0, 0, 0, -1, 3 * pi / 2, pi / 2},
        {0, 0, 1, 1, pi / 4, 7 * pi / 4},
        {0, 0, -1, 1, 3 * pi / 4, 5 * pi / 4},
        {0, 0, -1, -1, 5 * pi / 4, 3 * pi / 4},
        {0, 0, 1, -1, 7 * pi / 4, pi / 4},
        {5, 5, 2, 5, pi, pi},
    };
    for (const Direction& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x1 << "," << c.y1 << ") to (" << c.x2 << "," << c.y2 << ")");
        const double up = vc::point_direction(c.x1, c.y1, c.x2, c.y2);
        const double down = vc::point_direction2(c.x1, c.y1, c.x2, c.y2);
        EXPECT_NEAR(up, c.up, 1e-12);
        EXPECT_NEAR(down, c.down, 1e-12);
        EXPECT_GE(up, 0);
        EXPECT_LE(up, 2 * pi);
    }
    // Two equal points have no direction, and the result says so with NaN instead of an angle that
    // looks valid.
    EXPECT_TRUE(std::isnan(vc::point_direction(1, 1, 1, 1)));
    EXPECT_TRUE(std::isnan(vc::point_direction2(1, 1, 1, 1)));
}

// The expected values fit the smaller of d and 2π - d, where d is the absolute difference. For 0
// and 5π that is 2π - 5π = -3π, so the result can be negative when the angles are more than a full
// turn apart.
TEST(Geometry, AngleDiffTakesTheShorterWayWithoutReducing) {
    EXPECT_NEAR(vc::angle_diff(0.1, 2 * pi - 0.1), 0.2, 1e-12);
    EXPECT_DOUBLE_EQ(vc::angle_diff(1, 2), 1);
    EXPECT_DOUBLE_EQ(vc::angle_diff(pi, 0), pi);
    EXPECT_NEAR(vc::angle_diff(0, 5 * pi), -3 * pi, 1e-12);  // beyond 2π apart: not reduced first
}

} // namespace
