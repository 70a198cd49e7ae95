#include "ops/ServerOptions.h"

#include "ops/AdminServer.h"
#include "persist/Replay.h"
#include "store/ScoreStore.h"
#include "persist/ScoreProtocol.h"

#include <arpa/inet.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>
#include <fstream>
#include <sstream>

namespace vc::scored {

const std::string usageText =
    "Usage: velmor-scored --listen ADDRESS:PORT --db DATABASE [--key-file PATH] [options]\n"
    "       velmor-scored --migrate-from sqlite:PATH --db postgresql://...\n"
    "\n"
    "The online score service of Velmor Corvane. Serves the game's table and submissions on\n" +
    std::string(scoreScriptPath) + " and the public score page on /.\n"
    "\n"
    "  --listen ADDRESS:PORT   IPv4 address and TCP port to listen on (default 127.0.0.1:8765);\n"
    "                          port 0 takes a free port. The bound address is printed on stdout.\n"
    "  --db DATABASE           PATH or sqlite:PATH: an SQLite database file, created when missing\n"
    "                          (default velmor-scores.sqlite3), for one machine;\n"
    "                          postgresql://USER@HOST:PORT/DB?...: a PostgreSQL database (a libpq\n"
    "                          connection URI) that several instances share. Keep the password out\n"
    "                          of it: libpq reads ~/.pgpass, PGPASSFILE and PGPASSWORD.\n"
    "  --migrate-from sqlite:PATH\n"
    "                          copy that SQLite file's submissions and blocked addresses into the\n"
    "                          PostgreSQL --db, then stop; running it again copies nothing twice\n"
    "  --key-file PATH         file holding the submission key (trailing newline ignored); without it\n"
    "                          the key comes from the environment variable VELMOR_SUBMISSION_KEY.\n"
    "                          The service refuses to start without a key, or with one shorter\n"
    "                          than 12 characters.\n"
    "  --submit-burst N        submissions one client address may make at once (default 100)\n"
    "  --submit-per-minute N   rate at which that allowance refills (default 30)\n"
    "  --max-connections-per-address N\n"
    "                          connections one client address may hold open (default 64); beyond\n"
    "                          that its new ones are closed at once\n"
    "  --max-score N           refuse signed scores above N (default 10000000; a won game with its\n"
    "                          three bosses scores a few hundred thousand)\n"
    "  --replay-tool PATH      the game's velmor-replay, which checks uploaded replays (default: beside\n"
    "                          this program, else " VELMOR_SERVICE_TO_REPLAY_TOOL " from its folder,\n"
    "                          else " VELMOR_INSTALLED_REPLAY_TOOL ")\n"
    "  --replay-queue N        replays that may wait for their check (default 32); beyond that an\n"
    "                          upload is refused with 503 and nothing of it is kept\n"
    "  --verify-cpu-seconds N  CPU time one check may take (default 60; a whole game takes a few\n"
    "                          seconds); it is killed after twice that and 10 s of wall-clock time\n"
    "  --verify-memory-mib N   address space of one check (default 1024)\n"
    "  --verify-max-playtime SECONDS\n"
    "                          a replay of more play than this is refused as endless (default 7200,\n"
    "                          two hours), whatever its frame rate\n"
    "  --verified-only         the game's table lists only scores whose replay was verified; the\n"
    "                          public page lists every score and marks the verified ones\n"
    "  --admin-listen ADDRESS:PORT\n"
    "                          the operator's interface, on a loopback address only (off by default):\n"
    "                          POST /remove?name=N, POST /block?address=A, POST /unblock?address=A,\n"
    "                          GET /blocked, GET /replays; each with the header X-Velmor-Admin: 1; and\n"
    "                          GET /healthz (is the database usable), GET /metrics (Prometheus)\n"
    "  --help                  show this text\n"
    "\n"
    "Logs one line per request to stderr, one per stored submission with its address, and one per\n"
    "checked replay with its verdict and the check's time.\n"
    "Stops cleanly on SIGTERM or SIGINT.\n";

namespace {

// The options that take a whole number, each with its bounds.
struct WholeOption {
    const char* name;
    std::int64_t least, most;
    void (*set)(ServerOptions&, std::int64_t);
};
const WholeOption wholeOptions[] = {
    {"--max-score", 1, maxScore, [](ServerOptions& o, std::int64_t v) { o.plausibleScore = v; }},
    {"--replay-queue", 1, 100000,
     [](ServerOptions& o, std::int64_t v) { o.replayQueue = static_cast<std::size_t>(v); }},
    {"--verify-cpu-seconds", 1, 3600,
     [](ServerOptions& o, std::int64_t v) { o.verifyCpuSeconds = static_cast<int>(v); }},
    {"--verify-memory-mib", 64, 65536,
     [](ServerOptions& o, std::int64_t v) { o.verifyMemoryMiB = static_cast<std::size_t>(v); }},
    {"--verify-max-playtime", 1, maxReplayPlaySeconds,
     [](ServerOptions& o, std::int64_t v) { o.verifyMaxPlaySeconds = static_cast<std::uint32_t>(v); }},
    {"--max-connections-per-address", 1, 999999999,
     [](ServerOptions& o, std::int64_t v) { o.connectionsPerAddress = static_cast<std::size_t>(v); }},
};

// And those that take a positive number.
const std::pair<const char*, double ServerOptions::*> rateOptions[] = {
    {"--submit-burst", &ServerOptions::submitBurst}, {"--submit-per-minute", &ServerOptions::submitPerMinute}};

bool parseWhole(const std::string& text, std::int64_t least, std::int64_t most, std::int64_t& value) {
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::stoll(text);
    return value >= least && value <= most;
}

bool parseNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && value > 0 && value < 1e9;
}

bool parseListen(const std::string& text, std::string& host, int& port) {
    const std::size_t colon = text.rfind(':');
    std::int64_t value = 0;
    if (colon == std::string::npos || colon == 0 || !parseWhole(text.substr(colon + 1), 0, 65535, value)) return false;
    // An IPv4 address only: the submission limit counts per client address, and over IPv6 one
    // host holds more addresses than it could ever count.
    in_addr address{};
    if (::inet_pton(AF_INET, text.substr(0, colon).c_str(), &address) != 1) return false;
    host = text.substr(0, colon);
    port = static_cast<int>(value);
    return true;
}

std::string trimmedKey(std::string key) {
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r' || key.back() == ' ' || key.back() == '\t'))
        key.pop_back();
    return key;
}

} // namespace

// Beside this program in a build; installed, found from where the service is, so a package
// for another prefix than the build's (or a relocated install) still finds its own tool.
std::string defaultReplayTool() {
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        std::string folder(self, static_cast<std::size_t>(length));
        folder = folder.substr(0, folder.rfind('/') + 1);
        for (const std::string& tool : {folder + "velmor-replay", folder + VELMOR_SERVICE_TO_REPLAY_TOOL})
            if (::access(tool.c_str(), X_OK) == 0) return tool;
    }
    return VELMOR_INSTALLED_REPLAY_TOOL;
}

bool parseOptions(int argc, char** argv, ServerOptions& options, std::string& error) {
    std::string keyFile;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            options.help = true;
            return true;
        }
        if (option == "--verified-only") {
            options.verifiedOnly = true;
            continue;
        }
        if (i + 1 >= argc) {
            error = option.rfind("--", 0) == 0 ? option + " needs a value" : "unknown argument " + option;
            return false;
        }
        const std::string value = argv[++i];
        if (option == "--listen") {
            if (!parseListen(value, options.listenHost, options.listenPort)) {
                error = "--listen wants IPV4-ADDRESS:PORT, got " + value;
                return false;
            }
        } else if (option == "--db") {
            options.database = value;
        } else if (option == "--migrate-from") {
            if (value.rfind("sqlite:", 0) != 0 || value.size() == 7) {
                error = "--migrate-from wants sqlite:PATH, got " + value;
                return false;
            }
            options.migrateFrom = value;
        } else if (option == "--key-file") {
            keyFile = value;
        } else if (option == "--admin-listen") {
            if (!parseListen(value, options.adminHost, options.adminPort) || !isLoopbackAddress(options.adminHost)) {
                error = "--admin-listen wants a loopback IPV4-ADDRESS:PORT (127.x.x.x), got " + value;
                options.adminHost.clear();
                return false;
            }
        } else if (option == "--replay-tool") {
            if (value.empty()) {
                error = "--replay-tool wants the path of velmor-replay";
                return false;
            }
            options.replayTool = value;
        } else if (option == "--max-workers-per-address") {
            // Slow clients hold no thread any more; an old unit file that says this still starts.
            options.warning = "--max-workers-per-address has no effect any more and can go";
        } else if (const auto whole = std::find_if(std::begin(wholeOptions), std::end(wholeOptions),
                                                   [&](const WholeOption& o) { return option == o.name; });
                   whole != std::end(wholeOptions)) {
            std::int64_t number = 0;
            if (!parseWhole(value, whole->least, whole->most, number)) {
                error = option + " wants a whole number from " + std::to_string(whole->least) + " to " +
                        std::to_string(whole->most);
                return false;
            }
            whole->set(options, number);
        } else if (const auto rate = std::find_if(std::begin(rateOptions), std::end(rateOptions),
                                                  [&](const auto& o) { return option == o.first; });
                   rate != std::end(rateOptions)) {
            if (!parseNumber(value, options.*(rate->second))) {
                error = option + " wants a positive number";
                return false;
            }
        } else {
            error = "unknown option " + option;
            return false;
        }
    }

    if (!options.migrateFrom.empty()) {
        // A copy between databases: no key and no listening, only a database to copy into.
        if (!isPostgresDatabase(options.database)) {
            error = "--migrate-from copies into PostgreSQL: --db wants postgresql://...";
            return false;
        }
        return true;
    }

    if (!keyFile.empty()) {
        std::ifstream in(keyFile, std::ios::binary);
        if (!in) {
            error = "cannot read the key file " + keyFile;
            return false;
        }
        std::ostringstream text;
        text << in.rdbuf();
        options.key = trimmedKey(text.str());
        struct stat status {};
        if (::stat(keyFile.c_str(), &status) == 0 && (status.st_mode & S_IROTH))
            options.warning = "the key file " + keyFile + " is readable by other users; chmod o-r it";
    } else if (const char* fromEnvironment = std::getenv("VELMOR_SUBMISSION_KEY")) {
        options.key = trimmedKey(fromEnvironment);
    }
    if (options.key.empty()) {
        error = "no submission key: set VELMOR_SUBMISSION_KEY or pass --key-file PATH";
        return false;
    }
    // Never the key itself in a message: only how long it is.
    if (options.key.size() < minKeyLength) {
        error = "the submission key has " + std::to_string(options.key.size()) + " characters; it needs at least " +
                std::to_string(minKeyLength) + ", as the game's own";
        return false;
    }
    return true;
}

} // namespace vc::scored
