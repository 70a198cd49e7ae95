// velmor-replay --verify as the service runs it: the lines on standard output and the exit status
// for a real game, for the same game edited, for another build's, and for files it must refuse.
#include "ReplayToolRun.h"
#include "ShortRecordedGame.h"

#include "persist/BuildIdentity.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vctest::runTool;
using vctest::ToolRun;

// Each test gets a fixture object and scratch folder of its own, while the one recorded game is
// shared by the suite. Tests must leave played as it is and edit copies, or later tests would
// start from altered bytes.
class ReplayTool : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Queue and generator are set before the game is built, so anything it draws while
        // starting already comes from the fixed seed.
        vc::clearRandomQueueForTest();
        vc::seedRandom(31);
        vctest::HeadlessGame game{vctest::GameStart{}};
        vc::ReplayRecorder recorder;
        // The game and the recorder end with this function; the heap copy keeps the bytes and the
        // score until TearDownTestSuite deletes it.
        played = new vctest::ShortGame(vctest::playShortRecordedGame(game, recorder));
    }
    static void TearDownTestSuite() { delete played; }

    // The path comes back in single quotes because runTool pastes its arguments into a shell
    // command.
    std::string put(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = scratch.file(name);
        vctest::writeFileBytes(path, std::string(bytes.begin(), bytes.end()));
        return "'" + path + "'";
    }
    // Decodes afresh on each call, so a caller may change its replay without touching another's.
    vc::Replay recorded() const {
        vc::Replay r;
        std::string reason;
        EXPECT_TRUE(vc::decodeReplay(played->bytes.data(), played->bytes.size(), r, reason)) << reason;
        return r;
    }

    static vctest::ShortGame* played;
    vctest::TempDir scratch;
};

vctest::ShortGame* ReplayTool::played = nullptr;

TEST_F(ReplayTool, ARealGameIsVerifiedWithExactlyTheAgreedLines) {
    const vc::Replay r = recorded();
    // The second source makes the shell feed the file to the tool's standard input, with "-" in
    // place of a path.
    for (const std::string& source : {put("game", played->bytes), "- < " + put("piped", played->bytes)}) {
        SCOPED_TRACE(source);
        const ToolRun run = runTool("--verify " + source);
        EXPECT_EQ(run.status, 0) << run.out;
        // Compared as a list, since the map in ToolRun loses the order and would hide a repeated
        // line.
        const std::vector<std::string> keys = {"verdict", "reason", "name",     "score",
                                               "stage",   "kills",  "frames", "playtime", "build"};
        EXPECT_EQ(run.keys, keys) << run.out;
        EXPECT_EQ(run.lines.at("verdict"), "verified");
        EXPECT_EQ(run.lines.at("reason"), "");
        EXPECT_EQ(run.lines.at("name"), "tester");
        EXPECT_EQ(run.lines.at("score"), std::to_string(played->score));
        EXPECT_EQ(run.lines.at("stage"), "1");
        EXPECT_EQ(run.lines.at("frames"), std::to_string(r.frames.size()));
        EXPECT_EQ(run.lines.at("build"), vc::buildIdentity());
        long long ms = 0;
        for (const vc::ReplayFrame& f : r.frames) ms += f.frameTime;
        EXPECT_NEAR(std::stod(run.lines.at("playtime")), ms / 1000.0, 0.001);
    }
}

TEST_F(ReplayTool, EditedOrForeignReplaysAreNotVerified) {
    vc::Replay claimed = recorded();
    claimed.score += 1000;
    // Played on a slower clock: the same keys score more, and the game over comes at another frame.
    vc::Replay otherInputs = recorded();
    // A 16 ms frame becomes 19 ms; the keys and the claimed score stay as recorded.
    for (vc::ReplayFrame& f : otherInputs.frames) f.frameTime += 3;
    vc::Replay otherBuild = recorded();
    otherBuild.build = "velmor-corvane 0.9.0 GNU 11.0.0";
    std::vector<std::uint8_t> flipped = played->bytes;
    // Changed after encoding, unlike the replays above, which are encoded again after their edit;
    // hence status 2 here and 4 or 3 there.
    flipped[flipped.size() - 3] ^= 0x01;
    std::vector<std::uint8_t> huge(vc::maxReplayFileSize + 1, 0);

    vc::Replay endless = recorded();
    endless.frames.resize(endless.frames.size() / 2);  // the frames end before the game over

    // In the "missing" case the suffix lands outside the quotes, and the shell joins both into one
    // path, to which nothing was written.
    const struct {
        const char* what;
        std::string arguments;
        int status;
        const char* verdict;
    } cases[] = {
        {"a higher score claimed", put("claimed", vc::encodeReplay(claimed)), 4, "mismatch"},
        {"other frame times", put("other", vc::encodeReplay(otherInputs)), 4, "mismatch"},
        {"another build", put("build", vc::encodeReplay(otherBuild)), 3, "other-build"},
        {"a byte flipped", put("flipped", flipped), 2, "refused"},
        {"cut in half", put("cut", std::vector<std::uint8_t>(played->bytes.begin(),
                                                             played->bytes.begin() + played->bytes.size() / 2)),
         2, "refused"},
        {"too large", put("huge", huge), 2, "refused"},
        {"no game over", put("endless", vc::encodeReplay(endless)), 4, "mismatch"},
        {"over the play-time limit", "--max-playtime 1 " + put("limit", played->bytes), 2, "refused"},
        {"missing", put("x", {}) + "-missing", 2, "refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun run = runTool("--verify " + c.arguments);
        // A refusal prints as many lines as a verified game.
        EXPECT_EQ(run.keys.size(), 9u) << run.out;
        // Stops here if there is no verdict, because at() below would throw.
        ASSERT_EQ(run.lines.count("verdict"), 1u) << run.out;
        EXPECT_EQ(run.status, c.status) << run.out;
        EXPECT_EQ(run.lines.at("verdict"), c.verdict);
        EXPECT_NE(run.lines.at("reason"), "") << run.out;
    }
}

} // namespace
