#include "shell/QuitSignals.h"

#include <csignal>
#include <initializer_list>

namespace vc {

namespace {

volatile std::sig_atomic_t quitSignal = 0;

extern "C" void noteQuitSignal(int signal) { quitSignal = signal; }

} // namespace

void catchQuitSignals() {
    struct sigaction action {};
    action.sa_handler = noteQuitSignal;
    sigemptyset(&action.sa_mask);
    // Restarted calls keep the engine and the sound thread undisturbed; the handler goes after
    // one use so a second Ctrl+C is the system's default, immediate end.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool quitSignalled() { return quitSignal != 0; }

} // namespace vc
