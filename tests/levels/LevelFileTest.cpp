/*
 * Builds level files byte by byte, lets loadLevel read them into a World, and checks the resulting
 * count and entries. The table of cases covers sound files as well as missing, cut, wrongly signed
 * and miscounted ones; a last test checks that the stage number picks the file. The files lie
 * under levels/ in a temporary working folder, which has to be in place before loadLevel runs.
 * Expected entries come from the same formulas that produced the bytes, so no second copy of the
 * data is kept.
 */
#include "stage/LevelFile.h"

#include "LevelTestFiles.h"

#include <gtest/gtest.h>

#include <memory>

namespace vc {
namespace {

using test::appendEntry;
using test::appendS32;

// The level a file describes: entry i is (x = i / 10, mark = -i, kind = i % 24).
float fixtureX(int i) { return static_cast<float>(i) / 10.0f; }
float fixtureMark(int i) { return -static_cast<float>(i); }
std::int8_t fixtureKind(int i) { return static_cast<std::int8_t>(i % 24); }

// The announced count and the entries held are separate so that a file can lie about its length:
// levelBytes(10, 6) says 10 but is 3 + 4 + 6 * 9 = 61 bytes long.
std::string levelBytes(std::int32_t announced, int held, const std::string& signature = "EEE") {
    std::string bytes = signature;
    appendS32(bytes, announced);
    for (int i = 0; i < held; ++i) appendEntry(bytes, fixtureX(i), fixtureMark(i), fixtureKind(i));
    return bytes;
}

struct LoaderCase {
    const char* name;
    bool writeFile;
    std::string bytes;
    int expectedCount;  // -1: the table must be left exactly as it was
};

void PrintTo(const LoaderCase& c, std::ostream* out) { *out << c.name; }

class LoadLevelCases : public ::testing::TestWithParam<LoaderCase> {};

// Neither value can come from a case's file: no case expects 7 entries, and the fixture marks are
// zero or below, so leftovers stand out.
constexpr int previousCount = 7;
constexpr float previousMark = 99.0f;

TEST_P(LoadLevelCases, LoadsWhatTheFileReallyHolds) {
    const LoaderCase& c = GetParam();
    test::TempWorkDir dir;
    // Stage 3 is loaded; a different stage 1 beside it must not be read instead.
    std::string otherStage = "EEE";
    appendS32(otherStage, 1);
    appendEntry(otherStage, 1.0f, 50.0f, 1);
    test::writeFile(dir.path() / "levels" / "level1", otherStage);
    if (c.writeFile) test::writeFile(dir.path() / "levels" / "level3", c.bytes);

    auto world = std::make_unique<World>();
    world->levelCount = previousCount;
    for (LevelEntry& entry : world->levelTable) entry = LevelEntry{-7.0f, previousMark, 23};

    loadLevel(*world, 3);

    if (c.expectedCount < 0) {
        EXPECT_EQ(world->levelCount, previousCount);
        for (const LevelEntry& entry : world->levelTable) ASSERT_EQ(entry.mark, previousMark);
        return;
    }
    // Stops the test on a wrong count, because the loop below relies on it to know which entries
    // were loaded.
    ASSERT_EQ(world->levelCount, c.expectedCount);
    for (int i = 0; i < c.expectedCount; ++i) {
        EXPECT_FLOAT_EQ(world->levelTable[i].x, fixtureX(i)) << "entry " << i;
        EXPECT_FLOAT_EQ(world->levelTable[i].mark, fixtureMark(i)) << "entry " << i;
        EXPECT_EQ(world->levelTable[i].kind, fixtureKind(i)) << "entry " << i;
    }
}

std::string truncatedMidEntry() {
    std::string bytes = levelBytes(5, 3);
    // An entry is 9 bytes, so 5 remain of the third: its x and one byte of its mark. Only two
    // whole entries are left to load.
    bytes.resize(bytes.size() - 4);  // the third entry loses its mark and kind
    return bytes;
}

// An expected 0 differs from -1: the signature was accepted, so the old count of 7 must go even
// when no entry follows.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadLevelCases,
    ::testing::Values(
        LoaderCase{"GoodFile", true, levelBytes(3, 3), 3},
        LoaderCase{"EveryKindAndFullTable", true, levelBytes(400, 400), 400},
        LoaderCase{"MissingFile", false, "", -1},
        LoaderCase{"BadSignature", true, levelBytes(3, 3, "EEF"), -1},
        LoaderCase{"FileShorterThanSignature", true, "EE", -1},
        LoaderCase{"MoreThanTheTableHolds", true, levelBytes(450, 450), 400},
        LoaderCase{"HugeCountShortFile", true, levelBytes(0x7FFFFFFF, 4), 4},
        LoaderCase{"TruncatedMidEntry", true, truncatedMidEntry(), 2},
        LoaderCase{"FewerEntriesThanAnnounced", true, levelBytes(10, 6), 6},
        LoaderCase{"NegativeCount", true, levelBytes(-1, 3), 0},
        LoaderCase{"ZeroCount", true, levelBytes(0, 3), 0},
        LoaderCase{"SignatureWithoutCount", true, "EEE\x01", 0}),
    [](const ::testing::TestParamInfo<LoaderCase>& testInfo) { return testInfo.param.name; });

TEST(LoadLevel, ReadsTheFileOfTheStageAsked) {
    test::TempWorkDir dir;
    for (int stage = 1; stage <= 5; ++stage) {
        std::string bytes = "EEE";
        appendS32(bytes, stage);
        for (int i = 0; i < stage; ++i) appendEntry(bytes, 0.5f * stage, -10.0f * stage, static_cast<std::int8_t>(stage));
        test::writeFile(dir.path() / "levels" / ("level" + std::to_string(stage)), bytes);
    }
    auto world = std::make_unique<World>();
    // Going from 4 down to 2 in the same World shows that a shorter stage replaces the count of a
    // longer one.
    for (int stage : {4, 2, 5}) {
        loadLevel(*world, stage);
        ASSERT_EQ(world->levelCount, stage);
        EXPECT_EQ(world->levelTable[0].kind, stage);
        EXPECT_FLOAT_EQ(world->levelTable[0].mark, -10.0f * stage);
    }
}

} // namespace
} // namespace vc
