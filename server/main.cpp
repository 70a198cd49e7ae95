// velmor-scored: the online score service of Velmor Corvane.
#include "RateLimiter.h"
#include "ScoreServer.h"
#include "ScoreStore.h"
#include "ServerOptions.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <thread>

int main(int argc, char** argv) {
    using namespace vc::scored;

    ServerOptions options;
    std::string error;
    if (!parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "velmor-scored: %s\n\n%s", error.c_str(), usageText.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(usageText.c_str(), stdout);
        return 0;
    }
    if (!options.warning.empty()) std::fprintf(stderr, "velmor-scored: warning: %s\n", options.warning.c_str());

    // Stop signals go to one waiting thread, not to whichever request thread they hit: stopping
    // the server from a signal handler is not safe.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    try {
        ScoreStore store(options.databasePath);
        RateLimiter limiter(options.submitBurst, options.submitPerMinute);
        ScoreServer server(store, limiter, options.key);
        options.key.assign(options.key.size(), '\0');

        const int port = server.bind(options.listenHost, options.listenPort);
        if (port <= 0) {
            std::fprintf(stderr, "velmor-scored: cannot listen on %s:%d\n", options.listenHost.c_str(),
                         options.listenPort);
            return 1;
        }
        std::printf("velmor-scored listening on %s:%d\n", options.listenHost.c_str(), port);
        std::fflush(stdout);

        std::atomic<bool> stopping{false};
        std::atomic<bool> finished{false};
        std::thread signalWaiter([&] {
            int received = 0;
            sigwait(&stopSignals, &received);
            stopping = true;
            // A stop that lands before serving has begun would be lost; repeat until it takes.
            while (!finished) {
                server.stop();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });

        const bool served = server.run();
        finished = true;
        if (!stopping) pthread_kill(signalWaiter.native_handle(), SIGTERM);
        signalWaiter.join();
        std::fputs("velmor-scored stopped\n", stderr);
        return served || stopping ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmor-scored: %s\n", e.what());
        return 1;
    }
}
