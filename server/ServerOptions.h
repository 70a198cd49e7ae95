#pragma once
#include <string>

namespace vc::scored {

struct ServerOptions {
    std::string listenHost = "127.0.0.1";
    int listenPort = 8765;
    std::string databasePath = "velmor-scores.sqlite3";
    std::string key;
    double submitBurst = 100;    // submissions one address may make at once
    double submitPerMinute = 30; // and the rate its allowance comes back at
    bool help = false;
};

extern const char* const usageText;

// Reads the command line and the key (VELMOR_SUBMISSION_KEY, or --key-file). False with a
// message in error when something is missing or malformed.
bool parseOptions(int argc, char** argv, ServerOptions& options, std::string& error);

} // namespace vc::scored
