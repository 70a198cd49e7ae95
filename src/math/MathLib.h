#pragma once
#include <cstdint>

// The game's numeric library. It lives in namespace vc so that the game's own calls of
// min, max, abs and log2 reach these definitions rather than the standard library's.
namespace vc {

constexpr double pi = 3.141592653589793;

// A pseudo-random generator's whole state: integers 0..32767 with equal chance.
struct RandomGenerator {
    std::uint32_t state = 1;
};

// The generator the game's random numbers come from: the newest living world's own (its state is
// one of a game's values), before any world one of the library's. Returns the one drawn from until
// now, which stopDrawingRandomFrom brings back when that world goes.
RandomGenerator* drawRandomFrom(RandomGenerator& generator);
void stopDrawingRandomFrom(const RandomGenerator& generator, RandomGenerator* previous);

void seedRandom(std::uint32_t seed);
int nextRandom15();
// The generator's whole state (never 0): seedRandom(randomState()) later goes on from here.
std::uint32_t randomState();
#ifdef VELMOR_TEST_HOOKS
// Test builds only: tests force the generator's next values; an empty queue goes back to it.
void queueRandomForTest(int value);
void clearRandomQueueForTest();
#endif

double random(double x);
double abs(double x);
int sign(double x);
double frac(double x);
double sqr(double x);
double power(double base, double exponent);
double ln(double x);
double log2(double x);
double logn(double n, double x);
double arcsin(double x);
double arccos(double x);
double arctan(double x);
double arctan2(double y, double x);
double degtorad(double x);
double radtodeg(double x);
double point_distance(double x1, double y1, double x2, double y2);
double point_distance3d(double x1, double y1, double z1, double x2, double y2, double z2);
double point_direction(double x1, double y1, double x2, double y2);
double point_direction2(double x1, double y1, double x2, double y2);
double lengthdir_x(double length, double direction);
double lengthdir_y(double length, double direction);
double angle_diff(double a, double b);

// Count-first functions over a small list of values.
double minOf(int n, const double* values);
double maxOf(int n, const double* values);
double meanOf(int n, const double* values);
double medianOf(int n, const double* values);
double chooseOf(int n, const double* values);

// The count comes first, as in min(2, 127, fade + step). Values are read as doubles whatever
// their type, and never more values than were passed.
template <typename... Values>
double ofCounted(double (*of)(int, const double*), int n, Values... values) {
    const double list[] = {static_cast<double>(values)...};
    const int passed = static_cast<int>(sizeof...(values));
    return of(n < passed ? n : passed, list);
}
template <typename... Values>
double min(int n, Values... values) { return ofCounted(minOf, n, values...); }
template <typename... Values>
double max(int n, Values... values) { return ofCounted(maxOf, n, values...); }
template <typename... Values>
double mean(int n, Values... values) { return ofCounted(meanOf, n, values...); }
template <typename... Values>
double median(int n, Values... values) { return ofCounted(medianOf, n, values...); }
template <typename... Values>
double choose(int n, Values... values) { return ofCounted(chooseOf, n, values...); }

} // namespace vc
