// velmor-replay [--verify | --window [--fast]] [--max-playtime SECONDS] FILE
// Plays a recorded game again. FILE may be "-" for standard input. See usage() for the modes.
#include "WindowPlayback.h"

#include "persist/BuildIdentity.h"
#include "persist/Replay.h"
#include "persist/ReplayPlayback.h"
#include "persist/ReplayRecorder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Exit statuses of --verify.
constexpr int verifiedStatus = 0, refusedStatus = 2, otherBuildStatus = 3, mismatchStatus = 4;
// Differs from the statuses above, so a caller can tell a bad command line from a refused replay,
// which is 2.
constexpr int usageStatus = 64;

void usage() {
    std::fprintf(stderr,
                 "usage: velmor-replay [--verify | --window [--fast]] [--max-playtime SECONDS] FILE\n"
                 "  (no mode)   play FILE headless and print its final score, stage, kills and play time\n"
                 "  --verify    the same with a verdict line, for the score service; exit 0 verified,\n"
                 "              2 refused, 3 other build, 4 mismatch\n"
                 "  --window    show the game as it was played; at its end it says so and closes after a\n"
                 "              few seconds; Escape quits sooner\n"
                 "  --fast      in the window, as fast as it draws instead of at the recorded pace\n"
                 "--max-playtime: a replay whose frame times add up to more play than this is refused\n"
                 "  as endless (default 7200, two hours), whatever its frame rate.\n"
                 "FILE may be - for standard input. The game's resources/ and levels/ are looked for in\n"
                 "the working folder, then beside velmor-replay, then in " VELMOR_INSTALLED_DATA_DIR ".\n");
}

// Starts out as refused with zero results, so an early exit has only to supply a reason. The
// verdict changes only where a different build or a finished re-play calls for it.
struct Report {
    const char* verdict = "refused";
    std::string reason;
    std::string name;
    long long score = 0;
    unsigned long stage = 0, kills = 0, frames = 0;
    double playTimeSeconds = 0;
    std::string build;
};

// One "key value" pair per line. The verdict and reason lines come as a pair, so a verified replay
// still gets a reason line, with nothing after the key.
void print(const Report& r, bool withVerdict) {
    if (withVerdict) {
        std::printf("verdict %s\n", r.verdict);
        std::printf("reason %s\n", r.reason.c_str());
    }
    std::printf("name %s\n", r.name.c_str());
    std::printf("score %lld\n", r.score);
    std::printf("stage %lu\n", r.stage);
    std::printf("kills %lu\n", r.kills);
    std::printf("frames %lu\n", r.frames);
    std::printf("playtime %.3f\n", r.playTimeSeconds);
    std::printf("build %s\n", r.build.c_str());
}

// The one buffer serves both checks because && runs left to right: each S_ISDIR reads the result
// of the stat just before it.
bool hasGameFiles() {
    struct stat info {};
    return ::stat("resources", &info) == 0 && S_ISDIR(info.st_mode) && ::stat("levels", &info) == 0 &&
           S_ISDIR(info.st_mode);
}

// A successful chdir is not undone when the game files are missing, so after a false result the
// working folder may already have moved.
bool enterIfGameFolder(const char* folder) { return ::chdir(folder) == 0 && hasGameFiles(); }

// The game's logic reads its levels (and the scene its meshes) relative to the working folder:
// without them here, this program's own folder (the build's ready-to-run game), then the
// installed data as seen from the installed tool, then where the package puts it. All fixed when
// the tool is built, so neither a replay nor the service's child environment can point elsewhere.
bool enterGameFolder() {
    if (hasGameFiles()) return true;
    char self[4096];
    // readlink writes no terminating zero; the byte held back here leaves room for the one added
    // below.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        self[n] = 0;
        char* slash = std::strrchr(self, '/');
        // Cutting at the last slash leaves the program's folder: /opt/game/velmor-replay becomes
        // /opt/game.
        if (slash) {
            *slash = 0;
            if (enterIfGameFolder(self)) return true;
            // Built on the absolute path from /proc, so it still resolves after the attempt above
            // has changed the working folder.
            const std::string installed = std::string(self) + "/" + VELMOR_TOOL_TO_DATA;
            if (enterIfGameFolder(installed.c_str())) return true;
        }
    }
    return enterIfGameFolder(VELMOR_INSTALLED_DATA_DIR);
}

} // namespace

int main(int argc, char** argv) {
    bool verify = false, window = false, fast = false;
    unsigned long maxPlaySeconds = vc::defaultReplayPlaySeconds;
    const char* file = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--verify") {
            verify = true;
        } else if (arg == "--window") {
            window = true;
        } else if (arg == "--fast") {
            fast = true;
        } else if (arg == "--max-playtime" && i + 1 < argc) {
            char* end = nullptr;
            const char* value = argv[++i];
            maxPlaySeconds = std::strtoul(value, &end, 10);
            // strtoul would skip leading blanks and accept a sign, wrapping -1 to a huge value, so
            // the first character must be a digit. The *end test turns away trailing text such as
            // "90s", and zero is no valid limit.
            if (*value < '0' || *value > '9' || !end || *end || maxPlaySeconds == 0 ||
                maxPlaySeconds > vc::maxReplayPlaySeconds) {
                usage();
                return usageStatus;
            }
        } else if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else if (!file && (arg == "-" || arg[0] != '-')) {
            file = argv[i];
        } else {
            usage();
            return usageStatus;
        }
    }
    if (!file || (verify && window) || (fast && !window)) {
        usage();
        return usageStatus;
    }

    Report report;
    std::vector<std::uint8_t> bytes;
    vc::Replay replay;
    // The file has to be read before enterGameFolder(), which may change the working folder and
    // with it the meaning of a relative path.
    const bool read = std::strcmp(file, "-") == 0 ? vc::readReplayStream(STDIN_FILENO, bytes, report.reason)
                                                  : vc::readReplayFile(file, bytes, report.reason);
    if (!read || !vc::decodeReplay(bytes.data(), bytes.size(), replay, report.reason)) {
        // Refusals print the verdict lines in every mode, since the reason would otherwise be
        // lost.
        print(report, true);
        return refusedStatus;
    }
    // These are the recording's own claims. They are what gets printed if the replay is turned
    // away further down, and a headless re-play replaces the results among them.
    report.name = replay.name;
    report.build = replay.build;
    report.score = replay.score;
    report.stage = replay.stage;
    report.kills = replay.kills;
    report.frames = replay.frames.size();
    report.playTimeSeconds = static_cast<double>(vc::recordedPlayMs(replay)) / 1000.0;
    // Checked before any playing and in window mode too: a re-play is only comparable when the
    // same build runs it.
    if (replay.build != vc::buildIdentity()) {
        report.verdict = "other-build";
        report.reason = "recorded by another build; not re-played";
        print(report, true);
        return otherBuildStatus;
    }
    if (!enterGameFolder()) {
        report.reason = "the game's resources/ and levels/ are not here";
        print(report, true);
        return refusedStatus;
    }
    if (window) return vctool::playInWindow(replay, fast);

    vc::ReplayLimits limits;
    // Widened before multiplying, so the product is computed in 64 bits: 7200 seconds become
    // 7200000 ms.
    limits.maxPlayTimeMs = static_cast<std::int64_t>(maxPlaySeconds) * 1000;
    const vc::ReplayOutcome outcome = vc::replayHeadless(replay, limits);
    if (!outcome.played) {
        report.reason = outcome.reason;
        print(report, true);
        return refusedStatus;
    }
    // From here the report holds what the re-play produced, so on a mismatch the printed score is
    // the recomputed one, not the recorded one.
    report.score = outcome.score;
    report.stage = outcome.stage;
    report.kills = outcome.kills;
    report.frames = outcome.frames;
    report.playTimeSeconds = static_cast<double>(outcome.playTimeMs) / 1000.0;
    if (outcome.matched) {
        report.verdict = "verified";
    } else {
        report.verdict = "mismatch";
        report.reason = outcome.reason;
    }
    // Without --verify a mismatch shows only in the exit status, which is the same in both modes.
    print(report, verify);
    return outcome.matched ? verifiedStatus : mismatchStatus;
}
