#pragma once
#include "http/HttpServer.h"
#include "replays/ReplayVerifier.h"
#include "scores/SubmissionCheck.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vc::scored {

struct ServerOptions {
    std::string listenHost = "127.0.0.1";
    int listenPort = 8765;
    std::string database = "velmor-scores.sqlite3"; // an SQLite path, sqlite:PATH or postgresql://...
    std::string migrateFrom;                         // sqlite:PATH to copy into database, then stop
    std::string key;
    double submitBurst = 100;    // submissions one address may make at once
    double submitPerMinute = 30; // and the rate its allowance comes back at
    std::size_t connectionsPerAddress = defaultConnectionsPerAddress; // open at once from one client address
    std::int64_t plausibleScore = defaultPlausibleScore; // the most a submission may claim
    std::string replayTool;      // the game's velmor-replay; empty: defaultReplayTool()
    std::size_t replayQueue = defaultReplayQueue;
    int verifyCpuSeconds = defaultVerifyCpuSeconds;
    std::size_t verifyMemoryMiB = defaultVerifyMemoryMiB;
    std::uint32_t verifyMaxPlaySeconds = defaultReplayPlaySeconds;
    bool verifiedOnly = false;
    std::string adminHost;                               // empty: no operator interface
    int adminPort = 0;
    bool help = false;
    std::string warning; // something the operator should fix, though the service can run
};

// The game's key is 12 letters and digits; a much shorter one could be found by trying them all.
constexpr std::size_t minKeyLength = 12;

extern const std::string usageText;

// The replay tool beside this service's binary when it is there, the installed one otherwise.
std::string defaultReplayTool();

// Reads the command line and the key (VELMOR_SUBMISSION_KEY, or --key-file). False with a
// message in error when something is missing or malformed.
bool parseOptions(int argc, char** argv, ServerOptions& options, std::string& error);

} // namespace vc::scored
