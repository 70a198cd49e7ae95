#pragma once
// The priorities start-up's helper threads run at, beside the main thread that draws.
#include <sys/resource.h>
#include <unistd.h>

namespace vc {

// Work the first pictures wait for, done beside the window's opening: below the main thread, so
// that the window opens as fast as alone, yet above anything idle.
constexpr int startupHelperNiceness = 10;
// Work wanted only seconds later: it takes time nothing else wants.
constexpr int idleNiceness = 19;

// Lowers the calling thread (not the process) to the niceness.
inline void lowerThisThread(int niceness) { setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), niceness); }

} // namespace vc
