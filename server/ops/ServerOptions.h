#pragma once
#include "http/ScoreServer.h"

#include <cstddef>
#include <string>

namespace vc::scored {

struct ServerOptions {
    std::string listenHost = "127.0.0.1";
    int listenPort = 8765;
    std::string database = "velmor-scores.sqlite3"; // an SQLite path, sqlite:PATH or postgresql://...
    std::string migrateFrom;                         // sqlite:PATH to copy into database, then stop
    std::string keyFile;                             // empty: the key is VELMOR_SUBMISSION_KEY
    double submitBurst = 100;    // submissions one address may make at once
    double submitPerMinute = 30; // and the rate its allowance comes back at
    ScoreServerSettings server;  // the key, the bounds and the replay tool, as the service takes them
    std::string adminHost;       // empty: no operator interface
    int adminPort = 0;
    bool help = false;
    std::string warning; // something the operator should fix, though the service can run
};

// The game's key is 12 letters and digits; a much shorter one could be found by trying them all.
constexpr std::size_t minKeyLength = 12;

extern const std::string usageText;

// Reads the command line and the key (VELMOR_SUBMISSION_KEY, or --key-file). False with a
// message in error when something is missing or malformed.
bool parseOptions(int argc, char** argv, ServerOptions& options, std::string& error);

} // namespace vc::scored
