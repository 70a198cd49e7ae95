/*
 * A counting semaphore holds the free places, and a thread-local pointer remembers which
 * RunningWorkers the calling thread has a place of, so taking or leaving twice in a row changes
 * nothing.
 */
#include "http/RunningWorkers.h"

#include <cerrno>
#include <sched.h>

namespace vc::scored {
namespace {

// The places this thread holds one of, if it does.
thread_local RunningWorkers* holding = nullptr;

} // namespace

RunningWorkers::RunningWorkers(unsigned places) { sem_init(&places_, 0, places > 0 ? places : 1); }

RunningWorkers::~RunningWorkers() { sem_destroy(&places_); }

unsigned RunningWorkers::placesForThisMachine() {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    const int cores = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
    return static_cast<unsigned>(cores > 0 ? cores : 1) + 2;
}

void RunningWorkers::takePlace() {
    if (holding == this) return;
    // A signal can end the wait with EINTR and no place taken, so it is tried again.
    while (sem_wait(&places_) != 0 && errno == EINTR) {
    }
    holding = this;
}

void RunningWorkers::leave() {
    if (holding != this) return;
    holding = nullptr;
    sem_post(&places_);
}

void givePlaceUpToWait() {
    if (holding) holding->leave();
}

} // namespace vc::scored
