/* Preloaded into a test: moves the wall clock (CLOCK_REALTIME, gettimeofday, time) while the
 * monotonic clock runs on untouched. Once armed, every read of the wall clock finds it stepped
 * once more, so any interval measured on it spans at least one step, wherever the reads fall. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdatomic.h>
#include <stddef.h>
#include <sys/time.h>
#include <time.h>

static _Atomic long long stepPerReadMs;
static _Atomic long long offsetMs;

/* Looked up by the test with dlsym; 0 disarms, the steps taken so far stay. */
void velmorWallClockStepPerRead(long long ms) { atomic_store(&stepPerReadMs, ms); }

static long long nextOffsetMs(void) { return atomic_fetch_add(&offsetMs, atomic_load(&stepPerReadMs)) + atomic_load(&stepPerReadMs); }

static void shift(struct timespec* ts, long long ms) {
    long long ns = (long long)ts->tv_nsec + (ms % 1000) * 1000000LL;
    long long s = (long long)ts->tv_sec + ms / 1000;
    if (ns < 0) { ns += 1000000000LL; --s; }
    if (ns >= 1000000000LL) { ns -= 1000000000LL; ++s; }
    ts->tv_sec = (time_t)s;
    ts->tv_nsec = (long)ns;
}

static int realClockGettime(clockid_t id, struct timespec* ts) {
    static int (*next)(clockid_t, struct timespec*);
    if (!next) *(void**)(&next) = dlsym(RTLD_NEXT, "clock_gettime");
    return next(id, ts);
}

int clock_gettime(clockid_t id, struct timespec* ts) {
    const int r = realClockGettime(id, ts);
    if (r == 0 && (id == CLOCK_REALTIME || id == CLOCK_REALTIME_COARSE)) shift(ts, nextOffsetMs());
    return r;
}

int gettimeofday(struct timeval* restrict tv, void* restrict tz) {
    (void)tz;
    struct timespec ts;
    const int r = realClockGettime(CLOCK_REALTIME, &ts);
    if (r != 0) return r;
    shift(&ts, nextOffsetMs());
    tv->tv_sec = ts.tv_sec;
    tv->tv_usec = ts.tv_nsec / 1000;
    return 0;
}

time_t time(time_t* out) {
    struct timespec ts;
    realClockGettime(CLOCK_REALTIME, &ts);
    shift(&ts, nextOffsetMs());
    if (out) *out = ts.tv_sec;
    return ts.tv_sec;
}
