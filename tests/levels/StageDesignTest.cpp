// The five shipped stages: built from their sources, loaded by the game, and designed within
// what the game can carry.
#include "stage/LevelFile.h"

#include "LevelCompilerRun.h"
#include "LevelTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace vc {
namespace {

constexpr int stages = 5;
// Marks fall as a stage runs, so the highest mark is the earliest moment and the lowest the
// latest.
constexpr float highestMark = 5.0f;
constexpr float lowestMark = -540.0f;
constexpr float bossMark = -530.0f;
constexpr float widestX = 3.5f;
// Entries may start as far out as widestX, but settledX treats them as pulled in to this distance
// from the centre.
constexpr float fieldEdge = 2.4f;
// A fighter enters at z -40 and leaves at z -1 while the clock falls as fast as it flies.
constexpr float fighterLifeInMarks = 39.0f;
// Background traffic keeps about ten of the 40 ship slots busy; the script must leave them room.
constexpr int mostFightersAlive = 24;

const std::filesystem::path builtLevels = std::filesystem::path(VELMOR_GAME_DIR) / "levels";
const std::filesystem::path levelSources = std::filesystem::path(VELMOR_SOURCE_DIR) / "levels";

std::string stageFile(int stage) { return "level" + std::to_string(stage); }

std::vector<LevelEntry> loadStage(int stage) {
    // The loader looks for levels/ in the working folder, so the game folder is entered for this
    // call only; the caller's folder returns when the function ends.
    test::WorkDirScope inGame(VELMOR_GAME_DIR);
    auto world = std::make_unique<World>();
    // A count still negative after the call means that nothing was loaded; the entries are then
    // not copied and the caller gets an empty list.
    world->levelCount = -1;
    loadLevel(*world, stage);
    if (world->levelCount < 0) return {};
    return std::vector<LevelEntry>(world->levelTable, world->levelTable + world->levelCount);
}

// Kinds come in groups of five: 5 to 9 give 1, 10 to 14 give 2, 15 to 19 give 3. The groups 0 to 4
// and 20 to 23 count as 0.
int gunShots(std::int8_t kind) {
    const int series = kind / 5;
    return series >= 1 && series <= 3 ? series : 0;
}

// True for the last kind of each full group of five: 4, 9, 14 and 19.
bool isHunter(std::int8_t kind) { return kind % 5 == 4; }

float settledX(float x) { return std::max(-fieldEdge, std::min(fieldEdge, x)); }

class ShippedStage : public ::testing::TestWithParam<int> {};

// Three comparisons against the built file: the source compiled afresh, the file's own dump
// compiled again, and the entries the game loads encoded back to bytes. The first finds a stale
// build, the second a dump that loses something, the third a loader that disagrees with the
// compiler.
TEST_P(ShippedStage, BuildIsTheCompiledSourceAndReadsBack) {
    const int stage = GetParam();
    const std::string built = test::readFile(builtLevels / stageFile(stage));
    ASSERT_FALSE(built.empty()) << "level " << stage << " was not built";

    test::TempWorkDir dir;
    const auto fresh = test::runLevelCompiler({(levelSources / (stageFile(stage) + ".txt")).string(), "fresh"}, dir.path());
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_EQ(test::readFile(dir.path() / "fresh"), built) << "the built level is not its current source";

    const auto dumped = test::runLevelCompiler({"--dump", (builtLevels / stageFile(stage)).string()}, dir.path());
    ASSERT_EQ(dumped.status, 0) << dumped.err;
    test::writeFile(dir.path() / "dumped.txt", dumped.out);
    ASSERT_EQ(test::runLevelCompiler({"dumped.txt", "again"}, dir.path()).status, 0);
    EXPECT_EQ(test::readFile(dir.path() / "again"), built) << "the dump does not read back to the level";

    // What the game loads is exactly what the file holds.
    const std::vector<LevelEntry> loaded = loadStage(stage);
    // The header takes 7 bytes, 3 of signature and 4 of count, and each entry 9, so 100 entries
    // make 907 bytes. A table that cut the stage short would show here.
    ASSERT_EQ(built.size(), 7 + 9 * loaded.size()) << "the game loaded a different number of entries";
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        std::string expected;
        test::appendEntry(expected, loaded[i].x, loaded[i].mark, loaded[i].kind);
        // Comparing encoded bytes checks the floats bit for bit, with no tolerance. Entry 2, for
        // example, starts at byte 7 + 18 = 25.
        ASSERT_EQ(built.substr(7 + 9 * i, 9), expected) << "entry " << i;
    }
}

TEST_P(ShippedStage, FitsTheTableTheFieldAndTheClock) {
    const int stage = GetParam();
    const std::vector<LevelEntry> entries = loadStage(stage);
    ASSERT_FALSE(entries.empty());
    EXPECT_LE(entries.size(), static_cast<std::size_t>(levelTableSize));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const LevelEntry& e = entries[i];
        EXPECT_LE(e.mark, highestMark) << "entry " << i;
        EXPECT_GE(e.mark, lowestMark) << "entry " << i;
        EXPECT_LE(std::fabs(e.x), widestX) << "entry " << i;
        EXPECT_GE(e.kind, 0) << "entry " << i;
        EXPECT_LE(e.kind, 23) << "entry " << i;
        if (i > 0) {
            // Equal marks are allowed, since fighters may enter together. The other tests of this
            // suite count on this falling order.
            EXPECT_LE(e.mark, entries[i - 1].mark) << "entry " << i << " is out of spawn order";
        }
    }
}

TEST_P(ShippedStage, LeavesShipSlotsForTrafficAndNeverStacksFighters) {
    const std::vector<LevelEntry> entries = loadStage(GetParam());
    for (const LevelEntry& newest : entries) {
        // Earlier fighters have higher marks. For a newest mark of -100 this counts the marks from
        // -100 up to, but not including, -61, the newest one among them. Checking at each entry is
        // enough, because the number alive rises only when a fighter enters.
        const auto alive = std::count_if(entries.begin(), entries.end(), [&](const LevelEntry& e) {
            return e.mark >= newest.mark && e.mark < newest.mark + fighterLifeInMarks;
        });
        EXPECT_LE(alive, mostFightersAlive) << "too many fighters on screen at mark " << newest.mark;
    }
    // Fighters that enter together must not sit inside each other, also once pulled into the field.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The inner loop may stop at the first entry 1.5 or more marks later because the list is
        // in falling order; in an unsorted list it would miss pairs.
        for (std::size_t j = i + 1; j < entries.size() && entries[i].mark - entries[j].mark < 1.5f; ++j) {
            // Distances are taken after settling: x 3.4 and x 2.5 are 0.9 apart at first, but both
            // end at 2.4, so they would fail.
            EXPECT_GE(std::fabs(settledX(entries[i].x) - settledX(entries[j].x)), 0.6f)
                << "fighters at mark " << entries[i].mark << " x " << entries[i].x << " and mark " << entries[j].mark
                << " x " << entries[j].x << " overlap";
        }
    }
}

TEST_P(ShippedStage, BreathesAndBuildsUpToTheEnd) {
    const std::vector<LevelEntry> entries = loadStage(GetParam());
    ASSERT_GE(entries.size(), 2u);
    int breathingSpaces = 0;
    for (std::size_t i = 1; i < entries.size(); ++i) {
        // Compares neighbours in the list, so a gap counts only if no fighter at all enters during
        // those 12 marks.
        if (entries[i - 1].mark - entries[i].mark >= 12.0f) ++breathingSpaces;
    }
    EXPECT_GE(breathingSpaces, 3) << "a stage needs pauses of two seconds and more between its waves";

    EXPECT_GE(entries.front().mark, -30.0f) << "the first fighters should come while the banner shows";
    // With the next check this places the last fighter between marks -515 and -530, close to the
    // boss mark but not past it.
    EXPECT_LE(entries.back().mark, -515.0f) << "fighters should keep coming up to the boss mark";
    EXPECT_GE(entries.back().mark, bossMark);

    constexpr float runIn = 80.0f;
    const auto inRunIn = std::count_if(entries.begin(), entries.end(),
                                       [](const LevelEntry& e) { return e.mark < bossMark + runIn; });
    const double stageLength = highestMark - bossMark;
    // Both sides are fighters per mark. The run-in is the part below mark -450 and the stage is
    // 535 marks long, so a stage of 200 fighters (0.374 per mark) needs at least 30 of them in the
    // run-in (0.375).
    EXPECT_GT(inRunIn / runIn, entries.size() / stageLength) << "the run-in should be denser than the stage";
}

// Range leaves out its end, hence stages + 1 to include the last stage.
INSTANTIATE_TEST_SUITE_P(Stages, ShippedStage, ::testing::Range(1, stages + 1),
                         [](const ::testing::TestParamInfo<int>& testInfo) {
                             return "Stage" + std::to_string(testInfo.param);
                         });

TEST(ShippedGame, MeetsEveryFighterKindAndGrowsHarder) {
    std::set<int> kindsMet;
    // The braces set the totals to zero, which the additions below need. Stage n is kept at index
    // n - 1.
    std::array<std::size_t, stages> fighters{};
    std::array<int, stages> firepower{};
    std::array<int, stages> hunters{};
    for (int stage = 1; stage <= stages; ++stage) {
        for (const LevelEntry& e : loadStage(stage)) {
            kindsMet.insert(e.kind);
            fighters[stage - 1] += 1;
            firepower[stage - 1] += gunShots(e.kind);
            hunters[stage - 1] += isHunter(e.kind) ? 1 : 0;
        }
    }
    for (int kind = 0; kind < 24; ++kind) EXPECT_TRUE(kindsMet.count(kind)) << "kind " << kind << " never flies";
    // Fighters and gun shots must rise strictly from one stage to the next, while the number of
    // hunters may stay level.
    for (int stage = 2; stage <= stages; ++stage) {
        EXPECT_GT(fighters[stage - 1], fighters[stage - 2]) << "stage " << stage << " is not denser";
        EXPECT_GT(firepower[stage - 1], firepower[stage - 2]) << "stage " << stage << " does not shoot more";
        EXPECT_GE(hunters[stage - 1], hunters[stage - 2]) << "stage " << stage << " has fewer hunters";
    }
}

} // namespace
} // namespace vc
