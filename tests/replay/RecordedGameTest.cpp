// A game recorded by the game's own frame is saved after the name entry and plays again to the
// same end; "best" keeps the highest score.
#include "ShortRecordedGame.h"

#include "persist/BuildIdentity.h"
#include "persist/ReplayPlayback.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

// Checks recorded games from the files they leave to the verdict of playing them again. The first
// test plays a short seeded game, compares both saved files with the recorder's bytes, then
// decodes those bytes and replays them headless. The second plays nothing: it writes made-up
// replays and reads back which score each file holds. Both read through decoded(), which notes a
// failure without stopping the test and still returns the record.
vc::Replay decoded(const std::string& bytes) {
    vc::Replay replay;
    std::string reason;
    EXPECT_TRUE(vc::decodeReplay(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), replay, reason))
        << reason;
    return replay;
}

TEST(RecordedGame, GameGivenUpIsSavedAsLastAndBestAndPlaysAgainToTheSameEnd) {
    // The random numbers are set up before the game is constructed, so that it starts from a known
    // state.
    vc::clearRandomQueueForTest();
    vc::seedRandom(77);
    vctest::HeadlessGame game{vctest::GameStart{}};
    vc::ReplayRecorder recorder;
    const vctest::ShortGame played = vctest::playShortRecordedGame(game, recorder);
    ASSERT_EQ(game.world().gameState, vc::GameState::Menu);
    ASSERT_FALSE(played.bytes.empty());
    const std::string bytes(played.bytes.begin(), played.bytes.end());
    // No earlier game has been saved in this folder, so the first one becomes the best as well as
    // the last.
    EXPECT_EQ(vctest::readFileBytes(game.dir().file(vc::lastReplayFileName)), bytes);
    EXPECT_EQ(vctest::readFileBytes(game.dir().file(vc::bestReplayFileName)), bytes);

    const vc::Replay replay = decoded(bytes);
    EXPECT_EQ(replay.name, "tester");
    EXPECT_EQ(replay.build, vc::buildIdentity());
    EXPECT_EQ(replay.score, played.score);
    EXPECT_EQ(replay.stage, 1u);

    // The decoded record is played, not the recorder's, so anything lost in encoding would show up
    // here as a mismatch.
    const vc::ReplayOutcome outcome = vc::replayHeadless(replay, vc::ReplayLimits{});
    EXPECT_TRUE(outcome.played) << outcome.reason;
    EXPECT_TRUE(outcome.matched) << outcome.reason;
    EXPECT_EQ(outcome.score, played.score);
    EXPECT_EQ(outcome.frames, replay.frames.size());
}

// A later game replaces "last" always and "best" only with a higher score; a "best" that cannot be
// read (damaged, cut short) is replaced by the next game, whatever its score.
TEST(RecordedGame, BestIsReplacedOnlyByAHigherScore) {
    vctest::HeadlessGame game;
    vc::Replay low, high;
    // A zero state would be refused on reading back, so both records need some other value.
    low.randomState = high.randomState = 1;
    low.score = 100;
    high.score = 200;
    const auto write = [](const vc::Replay& r) { return vc::writeReplayFiles(r, vc::encodeReplay(r)); };
    const auto scoreIn = [&](const char* file) { return decoded(vctest::readFileBytes(game.dir().file(file))).score; };

    ASSERT_TRUE(write(high));
    // The lower score is written second on purpose: it must take over "last" (100) and leave
    // "best" at 200.
    ASSERT_TRUE(write(low));
    EXPECT_EQ(scoreIn(vc::lastReplayFileName), 100);
    EXPECT_EQ(scoreIn(vc::bestReplayFileName), 200);
    high.score = 300;
    ASSERT_TRUE(write(high));
    EXPECT_EQ(scoreIn(vc::bestReplayFileName), 300);

    // The damaged files come from the 300-point replay, so a score read from them in spite of the
    // damage would keep the 100-point game out.
    const std::vector<std::uint8_t> whole = vc::encodeReplay(high);
    const struct {
        const char* what;
        std::string bytes;
    } unreadable[] = {
        {"not a replay", "not a replay"},
        {"cut short", std::string(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2))},
        {"a changed byte", [&] {
             std::string changed(whole.begin(), whole.end());
             changed[changed.size() / 2] ^= 0x5a;
             return changed;
         }()},
    };
    for (const auto& c : unreadable) {
        SCOPED_TRACE(c.what);
        vctest::writeFileBytes(game.dir().file(vc::bestReplayFileName), c.bytes);
        // Each round first puts a damaged "best" in place, so the 100 written by the round before
        // cannot satisfy the check.
        ASSERT_TRUE(write(low));
        EXPECT_EQ(scoreIn(vc::bestReplayFileName), 100);
    }
}

} // namespace
