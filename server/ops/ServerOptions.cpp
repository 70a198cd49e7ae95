/*
 * Turns the command line, and the environment for the key, into ServerOptions. parseOptions walks
 * the arguments and looks up those that take a value in one table, whose entries each hold the
 * option's name, the wording for its error message and the function that checks and stores the
 * value. Once the arguments are read it fills in the replay tool's path, checks the target of a
 * migration and, unless migrating, reads the submission key. A false return leaves the reason in
 * error and may leave options partly filled, so the caller must not start from them.
 */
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
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

namespace vc::scored {

// Adjacent literals join at compile time, so the two VELMOR_ macros in the text must be string
// literals. The defaults and limits quoted here are typed in by hand: a changed default or range
// must be changed in this text too.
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
    // For a key of nothing but whitespace find_last_not_of returns npos, and npos + 1 wraps to 0,
    // so the whole string is erased and readKey sees a missing key. Otherwise only the tail goes:
    // "ab c\r\n" becomes "ab c", with inner and leading spaces kept.
    key.erase(key.find_last_not_of("\r\n\t ") + 1);
    return key;
}

// An option that takes a value: what the value must be, and how it is taken (false: malformed).
struct Option {
    const char* name;
    // Completes the message "OPTION wants ..., got VALUE" that parseOptions builds when take
    // returns false.
    std::string wants;
    std::function<bool(ServerOptions&, const std::string&)> take;
};

// Builds an entry whose message and check share the same bounds, so they cannot drift apart:
// "--replay-queue 0" is told it wants a whole number from 1 to 100000. set runs only for a value
// within the bounds, so the narrowing casts in the table rely on the limits given there.
Option whole(const char* name, std::int64_t least, std::int64_t most,
             std::function<void(ServerOptions&, std::int64_t)> set) {
    return {name, "a whole number from " + std::to_string(least) + " to " + std::to_string(most),
            [=](ServerOptions& o, const std::string& text) {
                std::int64_t value = 0;
                if (!parseWhole(text, least, most, value)) return false;
                set(o, value);
                return true;
            }};
}

// field is a pointer to member, so one parser serves both double settings of the submission
// allowance.
Option rate(const char* name, double ServerOptions::*field) {
    return {name, "a positive number", [=](ServerOptions& o, const std::string& text) {
                char* end = nullptr;
                const double value = std::strtod(text.c_str(), &end);
                // strtod stops at the first character it cannot use, so end must be at the
                // terminator: "2.5" passes, "30x" does not. The range is written as a negated
                // conjunction because NaN fails every comparison and is thereby refused, along
                // with 0, negative numbers and infinity.
                if (text.empty() || *end != '\0' || !(value > 0 && value < 1e9)) return false;
                o.*field = value;
                return true;
            }};
}

// The table is built at the first call and kept, so the reference stays valid for the rest of the
// run. Each entry here consumes the argument after its name; flags without a value are handled in
// parseOptions instead.
const std::vector<Option>& valueOptions() {
    static const std::vector<Option> options = {
        {"--listen", "IPV4-ADDRESS:PORT",
         [](ServerOptions& o, const std::string& v) { return parseListen(v, o.listenHost, o.listenPort); }},
        {"--db", "a database",
         [](ServerOptions& o, const std::string& v) {
             o.database = v;
             return true;
         }},
        {"--migrate-from", "sqlite:PATH",
         [](ServerOptions& o, const std::string& v) {
             o.migrateFrom = v;
             // 7 is the length of "sqlite:", so the prefix alone is refused and at least one
             // character of path must follow.
             return v.rfind("sqlite:", 0) == 0 && v.size() > 7;
         }},
        {"--key-file", "a path",
         [](ServerOptions& o, const std::string& v) {
             o.keyFile = v;
             return !v.empty();
         }},
        {"--admin-listen", "a loopback IPV4-ADDRESS:PORT (127.x.x.x)",
         [](ServerOptions& o, const std::string& v) {
             if (parseListen(v, o.adminHost, o.adminPort) && isLoopbackAddress(o.adminHost)) return true;
             o.adminHost.clear();
             return false;
         }},
        {"--replay-tool", "the path of velmor-replay",
         [](ServerOptions& o, const std::string& v) {
             o.server.replayTool.path = v;
             return !v.empty();
         }},
        // Slow clients hold no thread any more; an old unit file that says this still starts.
        {"--max-workers-per-address", "",
         [](ServerOptions& o, const std::string&) {
             // The value is still consumed, so the arguments after it stay aligned. It is never
             // rejected, which is why the entry has no wording for what it wants.
             o.warning = "--max-workers-per-address has no effect any more and can go";
             return true;
         }},
        rate("--submit-burst", &ServerOptions::submitBurst),
        rate("--submit-per-minute", &ServerOptions::submitPerMinute),
        whole("--max-score", 1, maxScore, [](ServerOptions& o, std::int64_t v) { o.server.plausibleScore = v; }),
        whole("--replay-queue", 1, 100000,
              [](ServerOptions& o, std::int64_t v) { o.server.replayQueue = static_cast<std::size_t>(v); }),
        whole("--verify-cpu-seconds", 1, 3600,
              [](ServerOptions& o, std::int64_t v) {
                  // Both limits are set together, since the wall-clock limit is derived from the
                  // CPU time; a raised CPU limit alone would leave the earlier wall-clock limit in
                  // force.
                  o.server.replayTool.cpuSeconds = static_cast<int>(v);
                  o.server.replayTool.wallTime = verifyWallTime(static_cast<int>(v));
              }),
        whole("--verify-memory-mib", 64, 65536,
              [](ServerOptions& o, std::int64_t v) { o.server.replayTool.memoryBytes = static_cast<std::size_t>(v) << 20; }),
        whole("--verify-max-playtime", 1, maxReplayPlaySeconds,
              [](ServerOptions& o, std::int64_t v) {
                  o.server.replayTool.maxPlaySeconds = static_cast<std::uint32_t>(v);
              }),
        whole("--max-connections-per-address", 1, 999999999,
              [](ServerOptions& o, std::int64_t v) { o.server.connectionsPerAddress = static_cast<std::size_t>(v); }),
    };
    return options;
}

// Beside this program in a build; installed, found from where the service is, so a package
// for another prefix than the build's (or a relocated install) still finds its own tool.
std::string defaultReplayTool() {
    char self[4096];
    // readlink writes no terminator, so the string below is built from the returned length. If the
    // link cannot be read, the installed path is the answer.
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        std::string folder(self, static_cast<std::size_t>(length));
        // Keeps the trailing slash, so names can be appended directly:
        // "/opt/game/bin/velmor-scored" gives "/opt/game/bin/".
        folder = folder.substr(0, folder.rfind('/') + 1);
        for (const std::string& tool : {folder + "velmor-replay", folder + VELMOR_SERVICE_TO_REPLAY_TOOL})
            if (::access(tool.c_str(), X_OK) == 0) return tool;
    }
    // The last resort is returned without testing that it exists or can be executed.
    return VELMOR_INSTALLED_REPLAY_TOOL;
}

// A key file, when named, takes precedence: the environment is then not consulted, even if the
// file turns out to be empty.
bool readKey(ServerOptions& options, std::string& error) {
    if (!options.keyFile.empty()) {
        std::ifstream in(options.keyFile, std::ios::binary);
        if (!in) {
            error = "cannot read the key file " + options.keyFile;
            return false;
        }
        std::ostringstream text;
        text << in.rdbuf();
        options.server.key = trimmedKey(text.str());
        // The file's permissions only produce a warning, which main prints before starting; the
        // key is used all the same.
        struct stat status {};
        if (::stat(options.keyFile.c_str(), &status) == 0 && (status.st_mode & S_IROTH))
            options.warning = "the key file " + options.keyFile + " is readable by other users; chmod o-r it";
    } else if (const char* fromEnvironment = std::getenv("VELMOR_SUBMISSION_KEY")) {
        options.server.key = trimmedKey(fromEnvironment);
    }
    // Counted after trimming, so a trailing newline cannot lift a short key to the minimum, and a
    // file of blank lines counts as no key.
    const std::size_t length = options.server.key.size();
    if (length == 0) {
        error = "no submission key: set VELMOR_SUBMISSION_KEY or pass --key-file PATH";
        return false;
    }
    // Never the key itself in a message: only how long it is.
    if (length < minKeyLength) {
        error = "the submission key has " + std::to_string(length) + " characters; it needs at least " +
                std::to_string(minKeyLength) + ", as the game's own";
        return false;
    }
    return true;
}

} // namespace

bool parseOptions(int argc, char** argv, ServerOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Returns at once, leaving later arguments unread and the key unchecked, so help works
        // without any configuration. An invalid argument before it still fails first.
        if (option == "--help" || option == "-h") {
            options.help = true;
            return true;
        }
        if (option == "--verified-only") {
            options.server.verifiedOnly = true;
            continue;
        }
        const auto& table = valueOptions();
        // Names must match in full: "--db=scores" is an unknown option, as the value has to be an
        // argument of its own.
        const auto known = std::find_if(table.begin(), table.end(), [&](const Option& o) { return option == o.name; });
        if (known == table.end()) {
            error = (option.rfind("--", 0) == 0 ? "unknown option " : "unknown argument ") + option;
            return false;
        }
        if (i + 1 >= argc) {
            error = option + " needs a value";
            return false;
        }
        // The next argument is taken as the value whatever it looks like, so "--db --listen" names
        // a database "--listen". When an option is repeated, the later value replaces the earlier
        // one.
        const std::string value = argv[++i];
        if (!known->take(options, value)) {
            error = option + " wants " + known->wants + ", got " + value;
            return false;
        }
    }
    // Done after the loop, so the file system is searched only when no --replay-tool was given,
    // wherever it stood on the command line.
    if (options.server.replayTool.path.empty()) options.server.replayTool.path = defaultReplayTool();
    // A copy between databases: no key and no listening, only a database to copy into.
    if (!options.migrateFrom.empty() && !isPostgresDatabase(options.database)) {
        error = "--migrate-from copies into PostgreSQL: --db wants postgresql://...";
        return false;
    }
    // For a migration the left side is already true and readKey is not called; otherwise its
    // result and its error message become this function's own.
    return !options.migrateFrom.empty() || readKey(options, error);
}

} // namespace vc::scored
