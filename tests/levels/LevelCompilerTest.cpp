/*
 * Tests the level compiler from outside: a source text is written to a temporary folder, the real
 * program runs on it, and its exit status, messages and output file are checked. Good sources are
 * followed into the game's own loader and through --dump and back. Bad ones must fail with the
 * file, the line and the reason, and leave an earlier output alone. A level file starts with the
 * letters EEE and an entry count, followed by the entries.
 */
#include "stage/LevelFile.h"

#include "LevelCompilerRun.h"
#include "LevelTestFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace vc {
namespace {

using ::testing::HasSubstr;

// Every statement form, a repeat, comments, kind names and a kind number.
const char* const everyShapeSource = R"(# a level that uses every statement
fighter hunter:triple at 5 x 0.5   # a comment after a statement

line sweep at 0 from -2 to 2 count 3
stairs bob:single at -10 from 3 to -3 count 2 gap 4
column weave:twin at -12 x 1 count 3 gap 2
vee straight:decoy at -20 x 0 wings 1 spread 1 gap 1
pincer 23 at -30 x -3.2 count 1 gap 5 repeat 2 every 10
)";

// In spawn order: marks falling, statement order among equal marks.
const LevelEntry everyShapeEntries[] = {
    {0.5f, 5, 19},
    {-2, 0, 1}, {0, 0, 1}, {2, 0, 1},
    {3, -10, 7},
    {1, -12, 13},
    {-3, -14, 7}, {1, -14, 13},
    {1, -16, 13},
    {0, -20, 20},
    {-1, -21, 20}, {1, -21, 20},
    {-3.2f, -30, 23}, {3.2f, -30, 23},
    {-3.2f, -40, 23}, {3.2f, -40, 23},
};

// Entries are compared by index, so the order is tested along with the values. At mark -14 the
// second fighter of the stairs (-10 less a gap of 4) comes before the second of the column (-12
// less 2), because the stairs statement stands first. The pincer's repeat puts a second pair ten
// marks on, at -40.
TEST(LevelCompiler, StatementsBecomeTheFightersTheGameLoads) {
    test::TempWorkDir dir;
    test::writeFile(dir.path() / "shapes.txt", everyShapeSource);
    // The output must be named levels/level2, as loadLevel is given just the number 2 and finds
    // the file from the current directory.
    std::filesystem::create_directories(dir.path() / "levels");
    const auto run = test::runLevelCompiler({"shapes.txt", "levels/level2"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;

    auto world = std::make_unique<World>();
    loadLevel(*world, 2);
    const int expectedCount = static_cast<int>(std::size(everyShapeEntries));
    ASSERT_EQ(world->levelCount, expectedCount);
    for (int i = 0; i < expectedCount; ++i) {
        EXPECT_FLOAT_EQ(world->levelTable[i].x, everyShapeEntries[i].x) << "entry " << i;
        EXPECT_FLOAT_EQ(world->levelTable[i].mark, everyShapeEntries[i].mark) << "entry " << i;
        EXPECT_EQ(world->levelTable[i].kind, everyShapeEntries[i].kind) << "entry " << i;
    }
}

// A dump holds single fighters, not the formations they came from, so the texts differ while the
// bytes must agree. Kind 23 of the pincer comes back under its name, weave:decoy. Numbers such as
// -3.2 have no exact float, so they must be printed precisely enough to read back as the same
// float.
TEST(LevelCompiler, DumpIsASourceThatCompilesToTheSameBytes) {
    test::TempWorkDir dir;
    test::writeFile(dir.path() / "shapes.txt", everyShapeSource);
    ASSERT_EQ(test::runLevelCompiler({"shapes.txt", "first"}, dir.path()).status, 0);

    const auto dumped = test::runLevelCompiler({"--dump", "first"}, dir.path());
    ASSERT_EQ(dumped.status, 0) << dumped.err;
    EXPECT_THAT(dumped.out, HasSubstr("fighter hunter:triple at 5 x 0.5\n"));
    EXPECT_THAT(dumped.out, HasSubstr("fighter weave:decoy at -30 x -3.2\n"));
    test::writeFile(dir.path() / "dumped.txt", dumped.out);

    ASSERT_EQ(test::runLevelCompiler({"dumped.txt", "second"}, dir.path()).status, 0);
    EXPECT_EQ(test::readFile(dir.path() / "second"), test::readFile(dir.path() / "first"));
}

// Three ways to fail: a count of 2 with one entry behind it, wrong opening letters, and a file
// that does not exist. The message must name the file in all three.
TEST(LevelCompiler, DumpRefusesAFileThatIsNotALevel) {
    test::TempWorkDir dir;
    std::string announcesTwoHoldsOne = "EEE";
    test::appendS32(announcesTwoHoldsOne, 2);
    test::appendEntry(announcesTwoHoldsOne, 0, 0, 0);
    test::writeFile(dir.path() / "short", announcesTwoHoldsOne);
    test::writeFile(dir.path() / "foreign", "PNG\x01\x00\x00\x00");
    for (const char* file : {"short", "foreign", "missing"}) {
        const auto run = test::runLevelCompiler({"--dump", file}, dir.path());
        EXPECT_NE(run.status, 0) << file;
        EXPECT_THAT(run.err, HasSubstr(file));
    }
}

// `line` counts from 1 and includes blank and comment lines; `message` is a part of the expected
// text, not the whole. `name` also becomes the test's name, so it must be unique and made of
// letters and digits.
struct BadSource {
    const char* name;
    const char* text;
    int line;
    const char* message;
};

// GoogleTest finds this by argument type, so it must stay in the namespace of BadSource; without
// it a failure would print the struct as raw bytes.
void PrintTo(const BadSource& c, std::ostream* out) { *out << c.name; }

class RefusedSources : public ::testing::TestWithParam<BadSource> {};

TEST_P(RefusedSources, NameTheFileTheLineAndTheFault) {
    const BadSource& c = GetParam();
    test::TempWorkDir dir;
    test::writeFile(dir.path() / "bad.txt", c.text);
    // Stands in for an earlier good level: a compiler that opened its output before it had checked
    // the source would empty it.
    test::writeFile(dir.path() / "level", "previous build");

    const auto run = test::runLevelCompiler({"bad.txt", "level"}, dir.path());

    EXPECT_NE(run.status, 0);
    EXPECT_THAT(run.err, HasSubstr("bad.txt:" + std::to_string(c.line) + ": "));
    EXPECT_THAT(run.err, HasSubstr(c.message));
    EXPECT_EQ(test::readFile(dir.path() / "level"), "previous build") << "a refused source must not touch the output";
}

INSTANTIATE_TEST_SUITE_P(
    Snippets, RefusedSources,
    ::testing::Values(
        BadSource{"UnknownKind", "line sweep at 0 from -2 to 2 count 3\nfighter zigzag at -1 x 0\n", 2,
                  "unknown kind 'zigzag'"},
        BadSource{"KindPastTheFighters", "\n\nfighter hunter:decoy at 0 x 0\n", 3, "unknown kind 'hunter:decoy'"},
        BadSource{"KindNumberPastTheFighters", "fighter 24 at 0 x 0\n", 1, "unknown kind '24'"},
        BadSource{"BadNumber", "fighter sweep at 0 x 0\nfighter sweep at -1O x 0\n", 2, "bad number '-1O' for 'at'"},
        BadSource{"XOutsideTheField", "fighter bob at 0 x 0\n# wide\nfighter bob at -1 x 3.6\n", 3,
                  "x 3.6 is outside -3.5 to 3.5"},
        BadSource{"FormationReachesOutside", "\nvee bob at 0 x 2 wings 2 spread 1 gap 1\n", 2,
                  "x 4 is outside"},
        BadSource{"MarkOutOfOrder",
                  "fighter bob at 0 x 0\nfighter bob at -10 x 0\nfighter bob at -5 x 0\n", 3,
                  "mark -5 is out of order"},
        BadSource{"MarkAboveTheStart", "fighter bob at 6 x 0\n", 1, "above 5"},
        BadSource{"FormationPastTheEnd", "fighter bob at 0 x 0\ncolumn bob at -530 x 0 count 3 gap 6\n", 2,
                  "mark -542 is below -540"},
        BadSource{"MoreThanTheTableHolds",
                  "line sweep at 0 from -2 to 2 count 300\nline sweep at -1 from -2 to 2 count 100\n"
                  "fighter bob at -2 x 0\n",
                  3, "past 400"},
        BadSource{"RepeatPastTheTable", "column bob at 0 x 0 count 100 gap 1 repeat 5 every 1\n", 1, "past 400"},
        BadSource{"UnknownStatement", "wave 1\n", 1, "unknown statement 'wave'"},
        BadSource{"MissingParameter", "line sweep at 0 from -2 to 2\n", 1, "line needs 'count <value>'"},
        BadSource{"MissingKind", "fighter\n", 1, "fighter needs a fighter kind"},
        BadSource{"UnknownParameter", "fighter sweep at 0 x 0 y 1\n", 1, "unknown parameter 'y' for fighter"},
        BadSource{"ParameterTwice", "fighter sweep at 0 x 0 x 1\n", 1, "'x' given twice"},
        BadSource{"ParameterWithoutValue", "fighter sweep at 0 x\n", 1, "'x' has no value"},
        BadSource{"CountNotWhole", "column bob at 0 x 0 count 2.5 gap 1\n", 1, "'count' must be a whole number"},
        BadSource{"GapNotAboveZero", "column bob at 0 x 0 count 2 gap 0\n", 1, "'gap' must be above 0"},
        BadSource{"RepeatWithoutEvery", "fighter bob at 0 x 0 repeat 3\n", 1, "'repeat' and 'every' go together"}),
    [](const ::testing::TestParamInfo<BadSource>& testInfo) { return testInfo.param.name; });

// No statements is not a fault: the output is the opening letters and a count of zero, with
// nothing after them.
TEST(LevelCompiler, EmptySourceIsALevelWithoutFighters) {
    test::TempWorkDir dir;
    test::writeFile(dir.path() / "empty.txt", "# nothing but background traffic and the boss\n");
    ASSERT_EQ(test::runLevelCompiler({"empty.txt", "level"}, dir.path()).status, 0);
    std::string expected = "EEE";
    test::appendS32(expected, 0);
    EXPECT_EQ(test::readFile(dir.path() / "level"), expected);
}

// There is no line to name here, so the message has just the file. The folder is new, so a level
// found in it could only have come from this run.
TEST(LevelCompiler, MissingSourceIsRefused) {
    test::TempWorkDir dir;
    const auto run = test::runLevelCompiler({"nowhere.txt", "level"}, dir.path());
    EXPECT_NE(run.status, 0);
    EXPECT_THAT(run.err, HasSubstr("cannot read nowhere.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "level"));
}

} // namespace
} // namespace vc
