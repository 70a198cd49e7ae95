/*
 * Supplies random draws and the angle, distance and small-list arithmetic the game calls. Draws go
 * through one shared pointer to the generator in use, which a caller can redirect to its own
 * generator and later hand back; seeding and reading the state act on whichever generator that is.
 * random and chooseOf both rest on nextRandom15, so the order of their calls decides the values
 * each gets.
 */
#include "math/MathLib.h"

#include <cmath>
#ifdef VELMOR_TEST_HOOKS
#include <deque>
#endif

namespace vc {

namespace {

// xorshift32: fast, allocation-free, and its top 15 bits are evenly spread.
RandomGenerator libraryGenerator;
RandomGenerator* drawnFrom = &libraryGenerator;
#ifdef VELMOR_TEST_HOOKS
std::deque<int>& forcedValues() {
    static std::deque<int> values;
    return values;
}
#endif

// Selection of the count-first functions is limited to a small local list, as callers pass few values.
constexpr int maxListLength = 127;

} // namespace

RandomGenerator* drawRandomFrom(RandomGenerator& generator) {
    RandomGenerator* previous = drawnFrom;
    drawnFrom = &generator;
    return previous;
}

// Does nothing when another generator has since taken over, so a late release cannot cut off the
// newer one. A null previous falls back to the library's own generator.
void stopDrawingRandomFrom(const RandomGenerator& generator, RandomGenerator* previous) {
    if (drawnFrom == &generator) drawnFrom = previous ? previous : &libraryGenerator;
}

// Zero is a fixed point of the shifts and XORs in nextRandom15: a zero state would yield 0 for
// ever, so a zero seed is swapped for a nonzero constant.
void seedRandom(std::uint32_t seed) { drawnFrom->state = seed != 0 ? seed : 0x9E3779B9u; }

std::uint32_t randomState() { return drawnFrom->state; }

int nextRandom15() {
#ifdef VELMOR_TEST_HOOKS
    auto& forced = forcedValues();
    if (!forced.empty()) {
        const int value = forced.front();
        forced.pop_front();
        return value;
    }
#endif
    std::uint32_t s = drawnFrom->state;
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    drawnFrom->state = s;
    return static_cast<int>(s >> 17); // 0..32767
}

#ifdef VELMOR_TEST_HOOKS
void queueRandomForTest(int value) { forcedValues().push_back(value); }
void clearRandomQueueForTest() { forcedValues().clear(); }
#endif

double random(double x) { return static_cast<double>(nextRandom15()) / 32767.0 * x; }
double abs(double x) { return x < 0 ? -x : x; }
int sign(double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }
double frac(double x) { return x - std::floor(x); }
double sqr(double x) { return x * x; }
double power(double base, double exponent) { return std::pow(base, exponent); }
double ln(double x) { return std::log(x); }
double log2(double x) { return std::log(x) / std::log(2.0); }
double logn(double n, double x) { return std::log(x) / std::log(n); }
double arcsin(double x) { return std::asin(x); }
double arccos(double x) { return std::acos(x); }
double arctan(double x) { return std::atan(x); }
double arctan2(double y, double x) { return std::atan2(y, x); }
double degtorad(double x) { return x / 180.0 * pi; }
double radtodeg(double x) { return x * 180.0 / pi; }

double point_distance(double x1, double y1, double x2, double y2) {
    return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
}

double point_distance3d(double x1, double y1, double z1, double x2, double y2, double z2) {
    return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2) + (z1 - z2) * (z1 - z2));
}

namespace {
// Turns a sine into a direction in radians. The arcsine covers just the half circle with x2 at or
// right of x1, so the other half is mirrored: from (0, 0) to (-1, 1) the arcsine is pi/4 and the
// result 3pi/4; to (-1, -1) it is -pi/4, giving 13pi/4, which the loop brings down to 5pi/4.
double directionFromSine(double x1, double x2, double sine) {
    double a = std::asin(sine);
    if (x1 > x2) a = std::sin(a) > 0 ? pi - a : 3 * pi - a;
    while (a > 2 * pi) a -= 2 * pi;
    while (a < 0) a += 2 * pi;
    return a;
}
} // namespace

double point_direction(double x1, double y1, double x2, double y2) {
    const double d = point_distance(x1, y1, x2, y2);
    return directionFromSine(x1, x2, (y2 - y1) / d);
}

// Negates the y difference, so a target with a smaller y gives an angle between 0 and pi. The
// answer is in radians, while lengthdir_x and lengthdir_y take degrees.
double point_direction2(double x1, double y1, double x2, double y2) {
    const double d = point_distance(x1, y1, x2, y2);
    return directionFromSine(x1, x2, -(y2 - y1) / d);
}

double lengthdir_x(double length, double direction) { return length * std::cos(degtorad(direction)); }
double lengthdir_y(double length, double direction) { return length * std::sin(degtorad(direction)); }

// Takes the shorter way round: 6.0 and 0.2 radians are 5.8 apart, so the result is 2pi - 5.8,
// about 0.48. The inputs must lie within one turn of each other, as there is a single fold.
double angle_diff(double a, double b) {
    double d = abs(a - b);
    if (d > pi) d = 2 * pi - d;
    return d;
}

double minOf(int n, const double* values) {
    double best = values[0];
    for (int i = 1; i < n; ++i)
        if (values[i] < best) best = values[i];
    return best;
}

double maxOf(int n, const double* values) {
    double best = values[0];
    for (int i = 1; i < n; ++i)
        if (values[i] > best) best = values[i];
    return best;
}

double meanOf(int n, const double* values) {
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += values[i];
    return sum / n;
}

double medianOf(int n, const double* values) {
    // A count below one still has the values it was given: take the first, never a slot before it.
    if (n < 1) n = 1;
    if (n > maxListLength) n = maxListLength;
    double work[maxListLength];
    double sorted[maxListLength];
    for (int i = 0; i < n; ++i) work[i] = values[i];
    const double largest = maxOf(n, work);
    for (int k = 0; k < n; ++k) {
        int at = 0;
        for (int i = 1; i < n; ++i)
            if (work[i] < work[at]) at = i;
        sorted[k] = work[at];
        // The slot just taken gets the largest value, so the next pass prefers any smaller value
        // still waiting.
        work[at] = largest;
    }
    // An even count gives the lower of the two middle values, not their mean: 4, 1, 3, 2 gives
    // position 2 and the result 2.
    const int position = (n + 1) / 2; // ceil(n / 2), counted from 1
    return sorted[position - 1];
}

double chooseOf(int n, const double* values) {
    int index = static_cast<int>(random(n));
    // random(n) reaches n itself when the generator yields 32767; stay inside the list, which
    // holds at least the first value even for a count below one.
    if (index >= n) index = n - 1;
    if (index < 0) index = 0;
    return values[index];
}

} // namespace vc
