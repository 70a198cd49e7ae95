/*
 * Checks the game's four small save files byte by byte against a layout the tests spell out
 * themselves, then checks how loading treats short, oversized or missing ones. The fixture gives
 * each test its own game folder and a fresh world; a test plants bytes or fills in the world,
 * calls the loader or the writers, and compares both the files and the values in memory. The
 * loader and the writers take no folder, so they act on the process's working directory. Tests
 * that change the working directory or a process limit must restore it before they end. The last
 * two tests use no files and check how a finished game is added to the statistics.
 */
#include "TempDir.h"

#include "persist/SaveFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using vctest::readFileBytes;
using vctest::writeFileBytes;

// One default score record: a length byte, five letters and a four-byte zero score. The explicit
// size of 10 keeps the zeros, which would otherwise end the string. The literal is split because E
// is a hex digit and would join the \x05 escape.
const std::string emptyRecord("\x05" "EMPTY\0\0\0\0", 10);

std::string defaultScores() {
    std::string bytes;
    for (int i = 0; i < 5; ++i) bytes += emptyRecord;
    return bytes;
}

// Least significant byte first, whatever the machine's own order. The shifts work on the unsigned
// value, so a negative number gives its two's complement bytes: -5 becomes FB FF FF FF.
std::string le32(std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
}

// Folders are listed along with files, so comparing with an exact set also shows up a temporary
// file that a save left behind.
std::set<std::string> filesIn(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

class SaveFiles : public ::testing::Test {
protected:
    vctest::GameWorkingDir dir;
    std::unique_ptr<vc::World> world = std::make_unique<vc::World>();

    std::string bytesOf(const char* name) const { return readFileBytes(dir.file(name)); }
    void put(const char* name, const std::string& bytes) const { writeFileBytes(dir.file(name), bytes); }
};

TEST_F(SaveFiles, EmptyFolderGetsDefaultFilesAndValues) {
    ASSERT_TRUE(vc::loadSaveFiles(*world));
    EXPECT_EQ(bytesOf("settings"), std::string("\x01\x01", 2));
    EXPECT_EQ(bytesOf("pname"), std::string(1, '\0'));
    EXPECT_EQ(bytesOf("stats"), std::string(32, '\0'));
    EXPECT_EQ(bytesOf("scores"), defaultScores());
    EXPECT_EQ(bytesOf("scores").size(), 50u);
    EXPECT_TRUE(world->musicOn);
    EXPECT_TRUE(world->soundOn);
    EXPECT_STREQ(world->playerName, "");
    EXPECT_EQ(world->statTimesPlayed, 0);
    for (int i = 0; i < vc::topTableSize; ++i) {
        EXPECT_STREQ(world->topNames[i], "EMPTY");
        EXPECT_EQ(world->topScores[i], 0);
    }
    // "levels" and "resources" come with the fixture's game folder; the other four are made by
    // loading.
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"levels", "resources", "settings", "pname", "stats", "scores"}));
}

TEST_F(SaveFiles, WrittenBytesFollowTheLayoutAndLoadBack) {
    world->musicOn = false;
    world->soundOn = true;
    std::strcpy(world->playerName, "pilot_7-x");
    // In the order the file stores them, four bytes each. The sixth value has four different
    // bytes, so a wrong byte order cannot go unnoticed, and -5 covers the sign.
    const std::int32_t stats[8] = {3, 59, 1, 42, -5, 0x01020304, 2, 123456789};
    std::int32_t* fields[8] = {&world->statHoursPlayed, &world->statMinutesPlayed, &world->statSecondsPlayed,
                               &world->statTimesPlayed, &world->statTotalScore, &world->statShipsDestroyed,
                               &world->statBeatenGame, &world->statBulletsShot};
    for (int i = 0; i < 8; ++i) *fields[i] = stats[i];
    // The first name has 14 characters, the most a slot keeps, and the third is empty, so its
    // record is just a zero length byte and the score.
    const char* names[5] = {"abcdefghijklmn", "b", "", "EMPTY", "zz"};
    for (int i = 0; i < 5; ++i) {
        std::strcpy(world->topNames[i], names[i]);
        world->topScores[i] = 5000 - i * 1000;
    }

    ASSERT_TRUE(vc::writeSettings(*world));
    ASSERT_TRUE(vc::writePlayerName(*world));
    ASSERT_TRUE(vc::writeStats(*world));
    ASSERT_TRUE(vc::writeScores(*world));

    EXPECT_EQ(bytesOf("settings"), std::string("\x00\x01", 2));
    EXPECT_EQ(bytesOf("pname"), "\x09pilot_7-x");
    std::string expectedStats;
    for (std::int32_t v : stats) expectedStats += le32(v);
    EXPECT_EQ(bytesOf("stats"), expectedStats);
    // Five values of four bytes come before statShipsDestroyed, hence offset 20.
    EXPECT_EQ(bytesOf("stats").substr(20, 4), std::string("\x04\x03\x02\x01", 4));
    std::string expectedScores;
    for (int i = 0; i < 5; ++i)
        expectedScores += std::string(1, static_cast<char>(std::strlen(names[i]))) + names[i] + le32(5000 - i * 1000);
    EXPECT_EQ(bytesOf("scores"), expectedScores);

    // A fresh world, so a value that loading failed to set cannot pass because it was left from
    // the writing.
    auto loaded = std::make_unique<vc::World>();
    ASSERT_TRUE(vc::loadSaveFiles(*loaded));
    EXPECT_FALSE(loaded->musicOn);
    EXPECT_TRUE(loaded->soundOn);
    EXPECT_STREQ(loaded->playerName, "pilot_7-x");
    EXPECT_EQ(loaded->statTotalScore, -5);
    EXPECT_EQ(loaded->statShipsDestroyed, 0x01020304);
    EXPECT_EQ(loaded->statBulletsShot, 123456789);
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(loaded->topNames[i], names[i]);
        EXPECT_EQ(loaded->topScores[i], 5000 - i * 1000);
    }
}

TEST_F(SaveFiles, SettingsBytesOtherThanZeroCountAsOn) {
    put("settings", std::string("\x00\x07", 2));
    ASSERT_TRUE(vc::loadSaveFiles(*world));
    EXPECT_FALSE(world->musicOn);
    EXPECT_TRUE(world->soundOn);
    EXPECT_EQ(bytesOf("settings"), std::string("\x00\x07", 2)); // read, never rewritten by loading
}

// When readable is false the whole load must fail, and name is not compared.
struct NameCase {
    const char* what;
    std::string file;
    bool readable;
    const char* name;
};

class PlayerNameFile : public SaveFiles, public ::testing::WithParamInterface<NameCase> {};

TEST_P(PlayerNameFile, LoadsValidLengthsAndRefusesOthers) {
    const NameCase& c = GetParam();
    put("pname", c.file);
    EXPECT_EQ(vc::loadSaveFiles(*world), c.readable);
    if (c.readable) {
        EXPECT_STREQ(world->playerName, c.name);
        // The scores file is made after the name has been read, so its presence shows that loading
        // went on to the end.
        EXPECT_TRUE(fs::exists(dir.file("scores")));
    } else {
        // Loading stops at the name: the files after it are neither read nor created.
        EXPECT_FALSE(fs::exists(dir.file("stats")));
        EXPECT_FALSE(fs::exists(dir.file("scores")));
    }
    // Holds for accepted files too: an empty pname loads as an empty name but is not replaced by
    // the one-byte default.
    EXPECT_EQ(bytesOf("pname"), c.file);
}

// Twelve is the longest length accepted and thirteen the first refused. The bytes 0x80 and 0xff
// are -128 and -1 as signed characters, and must not slip under the upper limit that way. A length
// of 10 with only three characters behind it loads those three. The what texts become part of the
// test names, so they must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerNameFile,
    ::testing::Values(NameCase{"twelve", "\x0c" "abcdefghijkl", true, "abcdefghijkl"},
                      NameCase{"zero", std::string(1, '\0'), true, ""},
                      NameCase{"thirteen", "\x0d" "abcdefghijklm", false, ""},
                      NameCase{"negative", "\x80" "abc", false, ""},
                      NameCase{"minusOne", "\xff", false, ""},
                      NameCase{"emptyFile", "", true, ""},
                      NameCase{"shorterThanItsLength", "\x0a" "abc", true, "abc"}),
    [](const ::testing::TestParamInfo<NameCase>& p) { return std::string(p.param.what); });

TEST_F(SaveFiles, ShortStatsReadWhatIsThereAndKeepZeroForTheRest) {
    // Ten bytes: two whole values and half of a third. Taking the half would give 9 seconds, but a
    // value that is cut must stay zero.
    put("stats", le32(7) + le32(8) + std::string("\x09\x00", 2));
    ASSERT_TRUE(vc::loadSaveFiles(*world));
    EXPECT_EQ(world->statHoursPlayed, 7);
    EXPECT_EQ(world->statMinutesPlayed, 8);
    EXPECT_EQ(world->statSecondsPlayed, 0);
    EXPECT_EQ(world->statBulletsShot, 0);
}

TEST_F(SaveFiles, HostileScoresStayInsideTheFileAndTheNameSlots) {
    // Record 0: a 20-character name (six more than a slot holds), then its score.
    // Record 1: claims 200 characters but the file ends first.
    std::string bytes = std::string(1, '\x14') + "ABCDEFGHIJKLMNOPQRST" + le32(777);
    // 0xc8 is 200 unsigned, but only three characters follow.
    bytes += std::string(1, '\xc8') + "xyz";
    put("scores", bytes);
    ASSERT_TRUE(vc::loadSaveFiles(*world));
    EXPECT_STREQ(world->topNames[0], "ABCDEFGHIJKLMN");
    // Finding 777 proves that all 20 name characters were passed over, although only 14 were kept;
    // stopping after 14 would read the score from "OPQR".
    EXPECT_EQ(world->topScores[0], 777);
    EXPECT_STREQ(world->topNames[1], "xyz");
    EXPECT_EQ(world->topScores[1], 0);
    for (int i = 2; i < 5; ++i) {
        EXPECT_STREQ(world->topNames[i], "EMPTY");
        EXPECT_EQ(world->topScores[i], 0);
    }
    EXPECT_EQ(bytesOf("scores"), bytes);
}

TEST_F(SaveFiles, ScoresCutInsideAScoreLeaveThatScoreZero) {
    // The second record has two of its four score bytes, 10 27, which would read as 10000 if
    // accepted.
    put("scores", emptyRecord + std::string("\x02" "ab\x10\x27", 5));
    ASSERT_TRUE(vc::loadSaveFiles(*world));
    EXPECT_STREQ(world->topNames[1], "ab");
    EXPECT_EQ(world->topScores[1], 0);
    EXPECT_STREQ(world->topNames[2], "EMPTY");
}

TEST_F(SaveFiles, NamesLongerThanTheFileAllowsAreNeverWritten) {
    // A full slot without terminator, and a player name past 12 characters.
    std::memset(world->topNames[0], 'q', vc::nameSlotSize);
    std::strcpy(world->playerName, "abcdefghijklmn");
    ASSERT_TRUE(vc::writeScores(*world));
    ASSERT_TRUE(vc::writePlayerName(*world));
    // One length byte of 14 and then 14 letters: the slot's last byte is never written as part of
    // the name.
    EXPECT_EQ(bytesOf("scores").substr(0, 15), "\x0e" + std::string(14, 'q'));
    EXPECT_EQ(bytesOf("pname"), "\x0c" "abcdefghijkl");
    auto loaded = std::make_unique<vc::World>();
    // A stored name length above 12 makes loading fail, so cutting the name when writing is what
    // keeps the next start working.
    EXPECT_TRUE(vc::loadSaveFiles(*loaded));
}

TEST_F(SaveFiles, FailedWriteMidFileLeavesTheOldFileWhole) {
    ASSERT_TRUE(vc::loadSaveFiles(*world));
    const std::string before = bytesOf("scores");
    std::strcpy(world->topNames[0], "newbest");
    world->topScores[0] = 99;

    // The disk "fills" after 20 bytes of the new 52.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. Ignored,
    // it lets the write fail with an error the writer can report.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered, so an ordinary user can raise it again. The new file needs
    // 52 bytes because "newbest" is two letters longer than "EMPTY".
    small.rlim_cur = 20;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = vc::writeScores(*world);
    // The limit covers the whole process, test output included, so it is lifted before any check,
    // and before the signal handler returns.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(bytesOf("scores"), before);
    EXPECT_STREQ(world->topNames[0], "newbest");
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"levels", "resources", "settings", "pname", "stats", "scores"}));
}

TEST_F(SaveFiles, UnwritableFolderKeepsTheValuesInMemory) {
    // A working folder that no longer exists refuses every new file, even for root.
    vctest::TempDir gone;
    const std::string here = fs::current_path().string();
    const std::string doomed = gone.file("doomed");
    fs::create_directory(doomed);
    fs::current_path(doomed);
    fs::remove(doomed);

    // Being unable to create the default files is not a loading error. These checks are EXPECT
    // rather than ASSERT so that a failure still reaches the line that restores the working
    // folder.
    EXPECT_TRUE(vc::loadSaveFiles(*world));
    EXPECT_TRUE(world->musicOn);
    EXPECT_STREQ(world->topNames[4], "EMPTY");
    world->musicOn = false;
    EXPECT_FALSE(vc::writeSettings(*world));
    EXPECT_FALSE(world->musicOn);
    fs::current_path(here);
}

// playTime is in milliseconds. The world's total score starts at zero, so the total afterwards is
// the amount added.
struct PlayedGameCase {
    std::int32_t hours, minutes, seconds;
    std::int32_t playTime;
    double score;
    std::int32_t wantHours, wantMinutes, wantSeconds;
    std::int32_t wantScoreAdded;
};

// Part seconds are dropped: 59999 ms adds 59 s. Sums carry upwards: 50 s plus 15 s gives 1 min 5
// s. In the fifth case 3 h 1 min 1.999 s on top of 2 h 10 min gives 5 h 11 min 1 s. Scores are cut
// towards zero, so -3.7 adds -3, and 1e12 stops at the largest 32-bit value.
TEST(PlayedGame, AddsWholeSecondsCarriedIntoMinutesAndHours) {
    const PlayedGameCase cases[] = {
        {0, 0, 0, 59999, 0, 0, 0, 59, 0},
        {0, 0, 0, 60000, 0, 0, 1, 0, 0},
        {0, 0, 50, 15000, 0, 0, 1, 5, 0},
        {0, 59, 59, 1000, 0, 1, 0, 0, 0},
        {2, 10, 0, 3 * 3600 * 1000 + 61 * 1000 + 999, 12.9, 5, 11, 1, 12},
        {0, 0, 0, 0, -3.7, 0, 0, 0, -3},
        {0, 0, 0, 0, 1e12, 0, 0, 0, 2147483647},
    };
    for (const PlayedGameCase& c : cases) {
        auto world = std::make_unique<vc::World>();
        world->statHoursPlayed = c.hours;
        world->statMinutesPlayed = c.minutes;
        world->statSecondsPlayed = c.seconds;
        world->playTime = c.playTime;
        world->score = c.score;
        vc::addPlayedGame(*world);
        SCOPED_TRACE(testing::Message() << "playTime " << c.playTime << " score " << c.score);
        EXPECT_EQ(world->statHoursPlayed, c.wantHours);
        EXPECT_EQ(world->statMinutesPlayed, c.wantMinutes);
        EXPECT_EQ(world->statSecondsPlayed, c.wantSeconds);
        EXPECT_EQ(world->statTotalScore, c.wantScoreAdded);
    }
}

TEST(PlayedGame, TotalScoreAddsToWhatIsStored) {
    auto world = std::make_unique<vc::World>();
    world->statTotalScore = 1000;
    world->score = 2500.99;
    vc::addPlayedGame(*world);
    // The fraction is dropped; rounding would give 3501.
    EXPECT_EQ(world->statTotalScore, 3500);
}

} // namespace
