// velmor-scored: the online score service of Velmor Corvane.
#include "ops/AdminServer.h"
#include "scores/RateLimiter.h"
#include "http/ScoreServer.h"
#include "store/ScoreStore.h"
#include "ops/ServerOptions.h"
#include "ops/ServiceMetrics.h"
#include "store/sqlite/SqliteMigration.h"

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <exception>
#include <memory>
#include <thread>

namespace {

// Every open connection is a file descriptor; the usual soft limit of 1024 would stop accepts
// before the connection limit does. Take what the hard limit allows, keep some for
// the database and the log, and hold no more connections than that.
std::size_t connectionsWithinFileLimit(std::size_t wanted) {
    constexpr rlim_t spare = 64;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return wanted;
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    ::getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > wanted + spare) return wanted;
    return limit.rlim_cur > 2 * spare ? static_cast<std::size_t>(limit.rlim_cur - spare) : 16;
}

} // namespace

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
    if (!options.migrateFrom.empty()) {
        MigrationResult copied;
        const std::string from = sqlitePath(options.migrateFrom);
        if (!migrateSqliteToPostgres(from, options.database, copied, error)) {
            std::fprintf(stderr, "velmor-scored: migrating %s: %s\n", from.c_str(), error.c_str());
            return 1;
        }
        std::printf("velmor-scored migrated %s: %lld submissions read, %lld of them added, %lld blocked addresses\n",
                    from.c_str(), static_cast<long long>(copied.read), static_cast<long long>(copied.added),
                    static_cast<long long>(copied.blocked));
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
        const std::unique_ptr<ScoreStore> opened = openScoreStore(options.database);
        ScoreStore& store = *opened;
        std::fprintf(stderr, "velmor-scored: database %s, schema up to date\n", store.describe().c_str());
        RateLimiter limiter(options.submitBurst, options.submitPerMinute);
        ServiceMetrics metrics;
        ScoreServerSettings& settings = options.server;
        settings.connections = connectionsWithinFileLimit(settings.connections);
        // Uploads have an allowance of their own, as large as the submissions': one of each a game.
        settings.uploadBurst = options.submitBurst;
        settings.uploadsPerMinute = options.submitPerMinute;
        ScoreServer server(store, limiter, metrics, settings);
        settings.key.assign(settings.key.size(), '\0');

        std::unique_ptr<AdminServer> admin;
        if (!options.adminHost.empty()) {
            admin = std::make_unique<AdminServer>(store, metrics);
            const int adminPort = admin->bind(options.adminHost, options.adminPort);
            if (adminPort <= 0) {
                std::fprintf(stderr, "velmor-scored: cannot listen on %s:%d for the admin interface\n",
                             options.adminHost.c_str(), options.adminPort);
                return 1;
            }
            std::printf("velmor-scored admin listening on %s:%d\n", options.adminHost.c_str(), adminPort);
        }

        const int port = server.bind(options.listenHost, options.listenPort);
        if (port <= 0) {
            std::fprintf(stderr, "velmor-scored: cannot listen on %s:%d\n", options.listenHost.c_str(),
                         options.listenPort);
            return 1;
        }
        std::printf("velmor-scored listening on %s:%d\n", options.listenHost.c_str(), port);
        std::fflush(stdout);

        // A stop holds for a server that has not begun serving yet, so one call each is enough.
        std::atomic<bool> stopping{false};
        std::thread signalWaiter([&] {
            int received = 0;
            sigwait(&stopSignals, &received);
            stopping = true;
            server.stop();
            if (admin) admin->stop();
        });
        std::thread adminThread;
        if (admin) adminThread = std::thread([&] { admin->run(); });

        const bool served = server.run();
        const bool asked = stopping;
        // A server that could not serve wakes the waiter itself, which stops the admin interface.
        if (!asked) pthread_kill(signalWaiter.native_handle(), SIGTERM);
        signalWaiter.join();
        if (adminThread.joinable()) adminThread.join();
        std::fputs("velmor-scored stopped\n", stderr);
        return served || asked ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmor-scored: %s\n", e.what());
        return 1;
    }
}
