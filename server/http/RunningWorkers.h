#pragma once
#include <semaphore.h>

namespace vc::scored {

// How many request workers wait on the epoll set or run a request they took from it. Workers
// are many, so that requests waiting on something other than the processor (a client's bytes, a
// commit reaching the disk) do not keep others out. But with every idle one asleep on the set,
// each request wakes a sleeper and puts the worker that just answered to sleep: a switch or two
// per request, and the workers queue on each other's locks. With a few places, about one per
// core, a worker that has answered finds the next request ready and takes it without sleeping.
// A worker gives its place up when it has to wait (givePlaceUpToWait), so a client that reads
// slowly or a commit on its way to the disk never keeps requests from being taken; it finishes
// its request without a place and takes one again before it looks for the next in the set. One
// that waits on its kept connection for the client's next request has given its place up too,
// and serves that request without one.
class RunningWorkers {
public:
    explicit RunningWorkers(unsigned places);
    ~RunningWorkers();
    RunningWorkers(const RunningWorkers&) = delete;
    RunningWorkers& operator=(const RunningWorkers&) = delete;

    // The places for this machine: the cores this process may run on, and two more.
    static unsigned placesForThisMachine();

    // The calling worker takes a place unless it holds one: waits until one is free.
    void takePlace();
    // The calling worker gives up its place, if it holds one of these.
    void leave();

private:
    sem_t places_;
};

// Before any wait of a worker on something other than the processor: its place goes to an idle
// worker. Does nothing on a thread that holds no place (the accepting thread, a test's own).
void givePlaceUpToWait();

} // namespace vc::scored
