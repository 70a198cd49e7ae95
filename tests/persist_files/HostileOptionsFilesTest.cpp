// The options file as a hostile world or a damaged disk leaves it. Its contents give defaults
// for whatever is missing or wrong; a file that cannot be read is never replaced; writing it never
// touches the player's other files, and the settings file keeps its two bytes.
#include "PlayersFolder.h"
#include "TempDir.h"

#include "persist/PlayerOptions.h"
#include "persist/SaveFiles.h"
#include "stage/World.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using vc::PlayerOptions;

using playersfolder::ordinaryUser;

// The heading line comes first because bytes under another heading, or none, are read as all
// defaults; with it in place a case tests only the lines it adds.
std::string optionsWith(const std::string& lines) { return "velmor-corvane options\n" + lines; }

// One row of the table: the bytes given to the reader, and the check run on the options that come
// back.
struct ContentsCase {
    const char* what;
    std::string bytes;
    std::function<void(const PlayerOptions&)> check;
};

// Compares with a freshly made PlayerOptions, so a changed default needs no change here. The key
// tables are compared as a whole.
void expectDefaults(const PlayerOptions& o) {
    const PlayerOptions defaults;
    EXPECT_EQ(o.frameCap, defaults.frameCap);
    EXPECT_EQ(o.fullScreen, defaults.fullScreen);
    EXPECT_EQ(o.windowScale, defaults.windowScale);
    EXPECT_EQ(o.musicVolume, defaults.musicVolume);
    EXPECT_EQ(o.effectsVolume, defaults.effectsVolume);
    EXPECT_TRUE(o.keys == vc::KeyBindings{});
}

TEST(OptionsFileContents, DamagedContentsGiveDefaultsForWhatIsDamaged) {
    // Damage is contained by kind. A bad number costs only its own option, while one bad binding
    // resets the whole key table: "key-fire 37" clashes with the left arrow that moving left has
    // by default, so every key goes back, yet "music-volume 4" on the line before still counts.
    const ContentsCase cases[] = {
        {"empty", "", expectDefaults},
        {"another file's heading", "velmor-corvane settings\nmusic-volume 3\n", expectDefaults},
        {"binary garbage", std::string("\x00\xff\x13velmor\n\x01\x02", 11), expectDefaults},
        {"heading without an end of line", "velmor-corvane options", expectDefaults},
        {"every value out of range",
         optionsWith("frame-cap 75\nfull-screen 2\nwindow-scale 9\nmusic-volume 0\neffects-volume 11\n"),
         expectDefaults},
        {"numbers that are not numbers",
         optionsWith("music-volume 3x\neffects-volume \nwindow-scale +2\nframe-cap 99999999999999\n"), expectDefaults},
        {"two actions on one key: all keys back to their defaults",
         optionsWith("music-volume 4\nkey-fire 37\n"),
         [](const PlayerOptions& o) {
             EXPECT_EQ(o.musicVolume, 4);
             EXPECT_TRUE(o.keys == vc::KeyBindings{});
         }},
        {"a key with a fixed meaning (Enter) and a button that always backs out (B)",
         optionsWith("key-pause 13\npad-fire 1\n"),
         [](const PlayerOptions& o) { EXPECT_TRUE(o.keys == vc::KeyBindings{}); }},
        {"a key code past the table", optionsWith("key-up 300\n"),
         [](const PlayerOptions& o) { EXPECT_TRUE(o.keys == vc::KeyBindings{}); }},
        {"good lines among broken ones, CRLF ends, unknown names",
         optionsWith("frame-cap 144\r\ngarbage\nfull-screen 1\nwindow-scale 3\nsome-future-option 7\n"
                     "effects-volume 2\nkey-fire 32\npad-pause 9\n\n"),
         [](const PlayerOptions& o) {
             // The carriage return before the line end must not spoil the number: "144\r" still
             // gives 144.
             EXPECT_EQ(o.frameCap, 144);
             EXPECT_TRUE(o.fullScreen);
             EXPECT_EQ(o.windowScale, 3);
             // No line of this case names the music volume, so it stays at its default, the top
             // step.
             EXPECT_EQ(o.musicVolume, vc::volumeSteps);
             // This line stands after the garbage and the unknown name, so reading must go on past
             // lines it cannot use.
             EXPECT_EQ(o.effectsVolume, 2);
             EXPECT_EQ(o.keys.keyboard[vc::Fire], 32);
             EXPECT_EQ(o.keys.gamepad[vc::Pause], vc::PadLeftShoulder);
             // Rebinding fire leaves the actions that the file does not mention on their default
             // keys.
             EXPECT_EQ(o.keys.keyboard[vc::MoveLeft], vc::KeyLeft);
         }},
        {"unlimited frames", optionsWith("frame-cap -1\n"),
         [](const PlayerOptions& o) { EXPECT_EQ(o.frameCap, vc::frameCapUnlimited); }},
    };
    for (const ContentsCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.check(vc::playerOptionsFrom(c.bytes));
    }
}

TEST(OptionsFileContents, WhatIsWrittenReadsBackTheSame) {
    PlayerOptions o;
    o.frameCap = 240;
    o.fullScreen = true;
    o.windowScale = 4;
    o.musicVolume = 1;
    o.effectsVolume = 7;
    // The keys and buttons set here must not clash with each other or with the defaults left in
    // place; otherwise reading back would reset the whole table and the last comparison would
    // fail.
    o.keys.keyboard[vc::Fire] = 0x20;
    o.keys.keyboard[vc::MoveLeft] = 'A';
    o.keys.gamepad[vc::Fire] = vc::PadRightTrigger;
    o.keys.gamepad[vc::GiveUp] = vc::PadY;
    const PlayerOptions back = vc::playerOptionsFrom(vc::playerOptionsBytes(o));
    EXPECT_EQ(back.frameCap, 240);
    EXPECT_TRUE(back.fullScreen);
    EXPECT_EQ(back.windowScale, 4);
    EXPECT_EQ(back.musicVolume, 1);
    EXPECT_EQ(back.effectsVolume, 7);
    EXPECT_TRUE(back.keys == o.keys);
}

// ---- Hostile files on disk ----

const std::string savedSettings("\x00\x01", 2);
// Volume 4 differs both from the default and from the 2 that the player's run saves, so a check
// can tell a file that was kept from one that was rewritten or ignored. The fire key shows whether
// a save keeps the other options.
const std::string savedOptions = optionsWith("music-volume 4\nkey-fire 32\n");

// Start-up's loads, then a visit to the options screen (music down to 2) and the settings saved,
// as the player's own user.
[[noreturn]] void playerRun(const std::string& folder) {
    // Root is not held back by file permissions, so the unreadable and read-only cases mean
    // something only as an ordinary user. The group goes first, because after setuid the process
    // may no longer change it.
    if (::geteuid() == 0 && (::setgid(ordinaryUser) != 0 || ::setuid(ordinaryUser) != 0)) _exit(3);
    if (::chdir(folder.c_str()) != 0) _exit(3);
    auto world = std::make_unique<vc::World>();
    vc::loadPlayerOptions(*world);
    if (!vc::loadSaveFiles(*world)) _exit(4);
    // Taken before the change to 2, since it becomes the exit status: volume 4 gives 14. The added
    // 10 keeps it apart from the failure codes 3 and 4.
    const int loadedVolume = world->playerOptions.musicVolume;
    world->playerOptions.musicVolume = 2;
    vc::savePlayerOptions(*world);
    vc::writeSettings(*world);
    // Tells the test what start-up took from the file.
    _exit(10 + loadedVolume);
}

// One row of the table: prepare lays out the options file before the child starts, and check looks
// at the folder after the child's run.
struct HostileCase {
    const char* what;
    std::function<void(const fs::path&)> prepare;
    int loadedVolume; // what start-up found
    std::function<void(const fs::path&)> check;
};

// Looks at the name itself without following a link, so a link replaced by a plain file is
// noticed.
fs::file_type typeOf(const fs::path& p) { return fs::symlink_status(p).type(); }
std::string bytesOf(const fs::path& p) { return vctest::readFileBytes(p.string()); }
void put(const fs::path& p, const std::string& bytes) { vctest::writeFileBytes(p.string(), bytes); }
// Reads through the game's own parser, so a check depends on the value and not on the file's exact
// text. A file with damaged contents gives the default here, not 2.
int musicVolumeIn(const fs::path& p) { return vc::playerOptionsFrom(bytesOf(p)).musicVolume; }

const HostileCase hostileCases[] = {
    {"no options file yet", [](const fs::path&) {}, vc::volumeSteps,
     [](const fs::path& d) { EXPECT_EQ(musicVolumeIn(d / "options"), 2); }},
    {"the player's own file", [](const fs::path& d) { put(d / "options", savedOptions); }, 4,
     [](const fs::path& d) {
         EXPECT_EQ(musicVolumeIn(d / "options"), 2);
         EXPECT_EQ(vc::playerOptionsFrom(bytesOf(d / "options")).keys.keyboard[vc::Fire], 32) << "the rest kept";
     }},
    {"cannot be read (no permission)",
     [](const fs::path& d) {
         put(d / "options", savedOptions);
         fs::permissions(d / "options", fs::perms::none);
     },
     vc::volumeSteps,
     [](const fs::path& d) {
         // The test may itself be running as an ordinary user, so it needs read permission back
         // before it can compare the bytes.
         fs::permissions(d / "options", fs::perms::owner_read);
         EXPECT_EQ(bytesOf(d / "options"), savedOptions);
     }},
    {"made read-only by the player",
     [](const fs::path& d) {
         put(d / "options", savedOptions);
         // The folder stays writable, so renaming a new file over this one would succeed despite
         // its mode. The save has to respect the mode itself.
         fs::permissions(d / "options", fs::perms::owner_read | fs::perms::group_read);
     },
     4, [](const fs::path& d) { EXPECT_EQ(bytesOf(d / "options"), savedOptions); }},
    {"a link to the player's real file",
     [](const fs::path& d) {
         fs::create_directory(d / "real");
         put(d / "real" / "options", savedOptions);
         // The target is relative to the folder that holds the link, not to the working folder.
         fs::create_symlink("real/options", d / "options");
     },
     4,
     [](const fs::path& d) {
         // The save has to go through the link: the link stays and the real file gets the 2. A
         // rename over the link's own name would leave the real file at 4.
         EXPECT_EQ(typeOf(d / "options"), fs::file_type::symlink);
         EXPECT_EQ(musicVolumeIn(d / "real" / "options"), 2);
     }},
    {"a named pipe", [](const fs::path& d) { ASSERT_EQ(::mkfifo((d / "options").c_str(), 0644), 0); },
     vc::volumeSteps, [](const fs::path& d) { EXPECT_EQ(typeOf(d / "options"), fs::file_type::fifo); }},
    {"a link to a device", [](const fs::path& d) { fs::create_symlink("/dev/zero", d / "options"); },
     vc::volumeSteps, [](const fs::path& d) { EXPECT_EQ(typeOf(d / "options"), fs::file_type::symlink); }},
    {"a folder", [](const fs::path& d) { fs::create_directory(d / "options"); }, vc::volumeSteps,
     [](const fs::path& d) { EXPECT_EQ(typeOf(d / "options"), fs::file_type::directory); }},
    {"damaged contents", [](const fs::path& d) { put(d / "options", std::string(5000, '\x7f')); },
     vc::volumeSteps, [](const fs::path& d) { EXPECT_EQ(musicVolumeIn(d / "options"), 2); }},
    {"a temporary left by a kill during a save",
     [](const fs::path& d) {
         put(d / "options", savedOptions);
         // The name contains ".save-", so if the run did not remove this file, the count of
         // leftovers at the end of the test would find it too.
         put(d / ".options.save-a1B2c3", "half a save");
     },
     4, [](const fs::path& d) { EXPECT_FALSE(fs::exists(fs::symlink_status(d / ".options.save-a1B2c3"))); }},
};

TEST(HostileOptionsFiles, DefaultsWhereUnreadableAndNothingOfThePlayersIsLost) {
    // Opening a pipe that has no writer blocks, and reading /dev/zero never comes to an end, so a
    // start-up that tries either has to be given up on.
    constexpr auto blockedLimit = std::chrono::seconds(30);
    for (const HostileCase& c : hostileCases) {
        SCOPED_TRACE(c.what);
        vctest::TempDir temp;
        const fs::path dir = fs::path(temp.path()) / "game";
        fs::create_directory(dir);
        put(dir / "settings", savedSettings);
        put(dir / "stats", std::string(32, '\x05'));
        ASSERT_NO_FATAL_FAILURE(playersfolder::letThePlayerIn(temp.path(), dir));
        c.prepare(dir);
        // Has to follow prepare, which creates its files as the user running the test; the
        // player's run must find them as its own.
        ASSERT_NO_FATAL_FAILURE(playersfolder::giveEverythingToThePlayer(dir));

        // A child process, because giving up root cannot be undone and a blocked load must not
        // block the test.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // playerRun ends in _exit, so the child never reaches the checks below.
        if (child == 0) playerRun(dir.string());
        int status = 0;
        if (playersfolder::waitForStartUp(child, status, blockedLimit)) {
            ASSERT_TRUE(WIFEXITED(status));
            // For the player's own file this is 10 + 4 = 14; a run that could not set itself up or
            // load the saves ends with 3 or 4 and fails here.
            EXPECT_EQ(WEXITSTATUS(status), 10 + c.loadedVolume);
        }
        c.check(dir);
        EXPECT_EQ(bytesOf(dir / "settings"), savedSettings) << "the settings file keeps its two bytes";
        // The run loads the save files but has no reason to change the stats, so all 32 bytes must
        // be as they were put.
        EXPECT_EQ(bytesOf(dir / "stats"), std::string(32, '\x05'));
        // Counts by a part of the name, because the ending of a temporary's name varies. Neither a
        // finished save nor a refused one may leave one behind.
        int left = 0;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().find(".save-") != std::string::npos) ++left;
        EXPECT_EQ(left, 0);
    }
}

} // namespace
