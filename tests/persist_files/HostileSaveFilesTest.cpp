// Save files as a hostile world leaves them: unreadable, read-only, links, pipes, devices and
// folders in their place, a folder where nothing new can be made, links planted where a writer
// might put its temporary file, and temporaries left by a kill. Each case starts the game's save
// files and saves a played game in a child process running as an ordinary user (so permissions
// hold even when the tests run as root), with a deadline in case start-up blocks.
#include "PlayersFolder.h"
#include "TempDir.h"

#include "persist/SaveFiles.h"
#include "stage/World.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using playersfolder::ordinaryUser;
constexpr int timesPlayedOffset = 12;

std::string statsWithTimesPlayed(std::uint8_t times) {
    std::string bytes(32, '\0');
    bytes[timesPlayedOffset] = static_cast<char>(times);
    return bytes;
}
const std::string savedStats = statsWithTimesPlayed(7);
const std::string savedScores = [] {
    std::string bytes;
    for (int i = 0; i < 5; ++i) bytes += std::string("\x03" "ace") + std::string("\x10\x27\0\0", 4);
    return bytes;
}();

// The game's side: start-up's load, then a played game's saves, as the player's own user.
[[noreturn]] void playerRun(const std::string& folder, const std::function<void()>& before) {
    if (::geteuid() == 0 && (::setgid(ordinaryUser) != 0 || ::setuid(ordinaryUser) != 0)) _exit(3);
    if (::chdir(folder.c_str()) != 0) _exit(3);
    if (before) before();
    auto world = std::make_unique<vc::World>();
    if (!vc::loadSaveFiles(*world)) _exit(4);
    world->statTimesPlayed += 1;
    world->topScores[0] += 1;  // a new best score
    vc::writeSettings(*world);
    vc::writePlayerName(*world);
    vc::writeStats(*world);
    vc::writeScores(*world);
    _exit(0);
}

struct HostileCase {
    const char* what;
    std::function<void(const fs::path&)> prepare;  // as the test, before the player runs
    std::function<void()> plantAsPlayer;           // in the player's process, before start-up
    std::function<void(const fs::path&)> check;    // afterwards
};

fs::file_type typeOf(const fs::path& p) { return fs::symlink_status(p).type(); }
std::string bytesOf(const fs::path& p) { return vctest::readFileBytes(p.string()); }
int timesPlayedIn(const fs::path& p) {
    const std::string bytes = bytesOf(p);
    return bytes.size() == 32 ? static_cast<unsigned char>(bytes[timesPlayedOffset]) : -1;
}
void put(const fs::path& p, const std::string& bytes) { vctest::writeFileBytes(p.string(), bytes); }

// The names a writer of "name" might choose for its temporary file, this process's id included.
std::vector<std::string> guessableTemporaries(const std::string& name) {
    const std::string pid = std::to_string(::getpid());
    return {name + ".new." + pid, name + ".new", name + ".tmp", name + "~", "." + name + ".swp", name + "." + pid};
}

const HostileCase hostileCases[] = {
    {"stats cannot be read (no permission)",
     [](const fs::path& d) {
         put(d / "stats", savedStats);
         fs::permissions(d / "stats", fs::perms::none);
     },
     nullptr,
     [](const fs::path& d) {
         EXPECT_EQ(bytesOf(d / "stats"), savedStats);
         EXPECT_EQ(fs::status(d / "stats").permissions(), fs::perms::none);
     }},
    {"scores made read-only by the player",
     [](const fs::path& d) {
         put(d / "scores", savedScores);
         put(d / "stats", savedStats);
         fs::permissions(d / "scores", fs::perms::owner_read | fs::perms::group_read);
     },
     nullptr,
     [](const fs::path& d) {
         EXPECT_EQ(bytesOf(d / "scores"), savedScores);
         EXPECT_EQ(timesPlayedIn(d / "stats"), 8) << "the writable file is still saved";
     }},
    {"stats is a link to the player's real file",
     [](const fs::path& d) {
         fs::create_directory(d / "real");
         put(d / "real" / "stats", savedStats);
         fs::create_symlink("real/stats", d / "stats");
     },
     nullptr,
     [](const fs::path& d) {
         EXPECT_EQ(typeOf(d / "stats"), fs::file_type::symlink);
         EXPECT_EQ(timesPlayedIn(d / "real" / "stats"), 8);
     }},
    {"folder where nothing new can be made, files writable",
     [](const fs::path& d) {
         put(d / "stats", savedStats);
         put(d / "scores", savedScores);
         put(d / "settings", std::string("\x01\x01", 2));
         put(d / "pname", std::string("\x03" "ace"));
         fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
     },
     nullptr,
     [](const fs::path& d) {
         // A save that cannot be made whole beside the file is not made at all: a rewrite in
         // place could stop half-way.
         EXPECT_EQ(bytesOf(d / "stats"), savedStats);
         EXPECT_EQ(bytesOf(d / "scores"), savedScores);
     }},
    {"links planted at every temporary name a writer might use",
     [](const fs::path& d) {
         put(d / "victim", "the player's other work");
         put(d / "stats", savedStats);
     },
     [] {
         for (const char* name : {"settings", "pname", "stats", "scores"})
             for (const std::string& temporary : guessableTemporaries(name)) ::symlink("victim", temporary.c_str());
     },
     [](const fs::path& d) {
         EXPECT_EQ(bytesOf(d / "victim"), "the player's other work");
         EXPECT_EQ(timesPlayedIn(d / "stats"), 8);
         EXPECT_EQ(typeOf(d / "stats.new"), fs::file_type::symlink);
     }},
    {"a named pipe, a device and a folder in place of save files",
     [](const fs::path& d) {
         ASSERT_EQ(::mkfifo((d / "stats").c_str(), 0644), 0);
         fs::create_symlink("/dev/zero", d / "pname");
         fs::create_directory(d / "scores");
     },
     nullptr,
     [](const fs::path& d) {
         EXPECT_EQ(typeOf(d / "stats"), fs::file_type::fifo);
         EXPECT_EQ(typeOf(d / "pname"), fs::file_type::symlink);
         EXPECT_EQ(typeOf(d / "scores"), fs::file_type::directory);
         EXPECT_EQ(typeOf(d / "settings"), fs::file_type::regular) << "the missing one is made";
     }},
    {"temporary files left by a kill during a save",
     [](const fs::path& d) {
         put(d / "stats", savedStats);
         put(d / ".stats.save-a1B2c3", "half a save");
         put(d / ".scores.save-Zz9_x0", "half a save");
         put(d / "stats.keep", "the player's copy");
         fs::create_directory(d / "replays");
         put(d / "replays" / ".last.vcreplay.save-q1W2e3", "half a replay");
         put(d / "replays" / "best.vcreplay.mine", "the player's copy");
     },
     nullptr,
     [](const fs::path& d) {
         EXPECT_FALSE(fs::exists(fs::symlink_status(d / ".stats.save-a1B2c3")));
         EXPECT_FALSE(fs::exists(fs::symlink_status(d / ".scores.save-Zz9_x0")));
         EXPECT_EQ(bytesOf(d / "stats.keep"), "the player's copy");
         EXPECT_FALSE(fs::exists(fs::symlink_status(d / "replays" / ".last.vcreplay.save-q1W2e3")));
         EXPECT_EQ(bytesOf(d / "replays" / "best.vcreplay.mine"), "the player's copy");
         EXPECT_EQ(timesPlayedIn(d / "stats"), 8);
         int left = 0;
         for (const auto& entry : fs::directory_iterator(d))
             if (entry.path().filename().string().find(".save-") != std::string::npos) ++left;
         EXPECT_EQ(left, 0) << "the saves' own temporaries are gone too";
     }},
};

TEST(HostileSaveFiles, NothingSavedIsLostAndStartUpNeverBlocks) {
    // Start-up reads four small files; a blocked one never returns.
    constexpr auto blockedLimit = std::chrono::seconds(30);
    for (const HostileCase& c : hostileCases) {
        SCOPED_TRACE(c.what);
        vctest::TempDir temp;
        const fs::path dir = fs::path(temp.path()) / "game";
        fs::create_directory(dir);
        ASSERT_NO_FATAL_FAILURE(playersfolder::letThePlayerIn(temp.path(), dir));
        c.prepare(dir);
        ASSERT_NO_FATAL_FAILURE(playersfolder::giveEverythingToThePlayer(dir));

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) playerRun(dir.string(), c.plantAsPlayer);
        int status = 0;
        if (playersfolder::waitForStartUp(child, status, blockedLimit)) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "exit status " << WEXITSTATUS(status);
        }
        // The folder back to writable, so the checks and the clean-up can look everywhere.
        ::chmod(dir.c_str(), 0755);
        c.check(dir);
        ::chmod((dir / "stats").c_str(), 0644);  // so the folder can be removed as any user
    }
}

} // namespace
