// A game's end saved on a disk that is full: every save file and replay is afterwards either the
// old one or the new one, whole, and once there is room again the next game saves as usual (its
// replay the new best).
#include "PlayedGameSaves.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

// Checks game-end saving against two kinds of full disk. The first test runs the saving program as
// a child process with a write shim preloaded, takes a reference run's files as the expected new
// bytes, then makes the writes fail from each position in turn. The second saves inside the test
// process itself, on a tiny tmpfs filled to the brim. Both compare the files byte for byte in the
// order of savedFiles(), look for leftover temporaries, and save again once writing works.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using vctest::readFileBytes;

// Results keep the order of savedFiles(), so the same index in two results means the same file.
std::vector<std::string> bytesOfSaves(const std::string& folder) {
    std::vector<std::string> bytes;
    for (const std::string& name : vcdisk::savedFiles()) bytes.push_back(readFileBytes(folder + "/" + name));
    return bytes;
}

// Recursive, so that a temporary left in the replays subfolder is counted too.
int temporariesIn(const std::string& folder) {
    int left = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().filename().string().find(".save-") != std::string::npos) ++left;
    return left;
}

// Runs the saving program on the folder with the given environment added; its exit status.
int saveOnce(const std::string& folder, const std::vector<std::string>& extraEnvironment) {
    std::vector<std::string> environment(extraEnvironment);
    // An inherited preload or failure setting is dropped, so a run with no extra environment
    // writes normally.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0 && std::strncmp(*e, "VELMOR_FAIL_", 12) != 0) environment.push_back(*e);
    // These pointers lead into the strings of `environment`, which must stay unchanged until the
    // spawn; the list ends with a null pointer.
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = VELMOR_SAVE_ONCE;
    std::string where = folder;
    char* argv[] = {program.data(), where.data(), nullptr};
    pid_t child = 0;
    if (::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1;
    // Death by signal gives 128 plus its number, so signal 11 becomes 139 and cannot pass for the
    // 0 of a good save.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(FullDisk, WriteFailingAtEachWriteOfASaveLeavesEveryFileOldOrNewWhole) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitiser's runtime must come before any preloaded library";
#endif
    const std::string shim = std::string("LD_PRELOAD=") + VELMOR_WRITE_FAILURES;
    vctest::TempDir temp;
    const std::string reference = temp.file("reference");
    fs::create_directory(reference);
    vcdisk::putEarlierSaves(reference);
    const std::vector<std::string> before = bytesOfSaves(reference);
    const std::string countFile = temp.file("writes");
    // No failing write is named here, so the shim only counts. It writes its count through the
    // real write, which leaves the count itself out.
    ASSERT_EQ(saveOnce(reference, {shim, "VELMOR_WRITE_COUNT_FILE=" + countFile}), 0);
    const std::vector<std::string> after = bytesOfSaves(reference);
    // Stays 0 if the count file cannot be read, which the next assertion then catches.
    int writes = 0;
    std::ifstream(countFile) >> writes;
    // One write a file: the table below names the file each failing write belongs to.
    ASSERT_EQ(writes, static_cast<int>(vcdisk::savedFiles().size()));
    // A file with equal old and new bytes could not show which of the two a failed save left.
    for (std::size_t i = 0; i < after.size(); ++i)
        ASSERT_NE(after[i], before[i]) << vcdisk::savedFiles()[i] << " is not changed by the new game";

    const struct {
        const char* name;
        int error;
    } errors[] = {{"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT}};
    for (const auto& error : errors) {
        for (int failFrom = 1; failFrom <= writes; ++failFrom) {
            SCOPED_TRACE(std::string(error.name) + " from write " + std::to_string(failFrom) + " (" +
                         vcdisk::savedFiles()[static_cast<std::size_t>(failFrom - 1)] + ")");
            const std::string folder = temp.file(std::string(error.name) + "-" + std::to_string(failFrom));
            fs::create_directory(folder);
            vcdisk::putEarlierSaves(folder);
            // Exit status 0 is expected even though writes fail: saveNewGame() returns false only
            // when loading the earlier saves is refused.
            ASSERT_EQ(saveOnce(folder, {shim, "VELMOR_FAIL_WRITES_FROM=" + std::to_string(failFrom),
                                        "VELMOR_FAIL_WRITES_ERRNO=" + std::to_string(error.error)}),
                      0);
            const std::vector<std::string> saved = bytesOfSaves(folder);
            for (std::size_t i = 0; i < saved.size(); ++i) {
                // Writes count from 1 and files from 0: with failFrom 3, files 0 and 1 are new and
                // files 2 to 5 old.
                const bool written = static_cast<int>(i) + 1 < failFrom;
                EXPECT_EQ(saved[i], written ? after[i] : before[i])
                    << vcdisk::savedFiles()[i] << (written ? " should be the new one" : " should be the old one");
            }
            EXPECT_EQ(temporariesIn(folder), 0);
            // Room again: the next game's saves go through, its replay the new best.
            ASSERT_EQ(saveOnce(folder, {}), 0);
            // The best replay is the last file written, so it was still the old one scoring 500 in
            // every failing run; now 900 replaces it.
            EXPECT_EQ(readFileBytes(folder + "/" + vc::bestReplayFileName), after.back());
        }
    }
}

// Fills the file system under the folder: with files until no inode is left, or with bytes.
void fillInodes(const std::string& folder) {
    // Empty files use up inodes but no data space; the only way out is an open that fails.
    for (int i = 0;; ++i) {
        const int fd = ::open((folder + "/filler-" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) {
            ASSERT_EQ(errno, ENOSPC);
            return;
        }
        ::close(fd);
    }
}

void fillBytes(const std::string& folder) {
    const int fd = ::open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    // A short write still counts as progress, so the loop ends on the call that finds no room, and
    // errno is read straight after it.
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    EXPECT_EQ(errno, ENOSPC);
    ::close(fd);
}

TEST(FullDisk, TmpfsWithNoFreeInodeOrByteKeepsTheOldSavesAndSavesOnceThereIsRoom) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    // A mount namespace of this test's own: its mounts go with the process, whatever happens.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "no mount namespace here: " << std::strerror(errno);
    // Each disk runs out of one thing while the other remains: 64 inodes on a megabyte, or 256 KB
    // with 1024 inodes.
    const struct {
        const char* what;
        const char* options;
        void (*fill)(const std::string&);
    } disks[] = {
        {"no free inode", "size=1m,nr_inodes=64", fillInodes},
        {"no free byte", "size=256k,nr_inodes=1024", fillBytes},
    };
    const std::string here = fs::current_path().string();
    for (const auto& disk : disks) {
        SCOPED_TRACE(disk.what);
        vctest::TempDir temp;
        const std::string folder = temp.file("game");
        fs::create_directory(folder);
        // Mounted before the earlier saves are put there, as the mount would hide anything already
        // in the folder.
        ASSERT_EQ(::mount("tmpfs", folder.c_str(), "tmpfs", 0, disk.options), 0) << std::strerror(errno);
        vcdisk::putEarlierSaves(folder);
        const std::vector<std::string> before = bytesOfSaves(folder);
        disk.fill(folder);
        // saveNewGame() works on relative paths, so the process itself moves onto the full disk.
        fs::current_path(folder);
        EXPECT_TRUE(vcdisk::saveNewGame());
        EXPECT_EQ(bytesOfSaves(folder), before) << "a save that cannot be made whole leaves the old file";
        EXPECT_EQ(temporariesIn(folder), 0);

        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().rfind("filler", 0) == 0) fs::remove(entry.path());
        EXPECT_TRUE(vcdisk::saveNewGame());
        const std::vector<std::string> saved = bytesOfSaves(folder);
        EXPECT_EQ(saved.back(), vcdisk::replayBytes(900)) << "the new game is the best";
        EXPECT_EQ(saved[vcdisk::savedFiles().size() - 2], vcdisk::replayBytes(900)) << "and the last";
        // File 2 is the stats, whose byte 12 began at 7. The failed save left it at 7 and the
        // second loaded it afresh, hence 8 and not 9.
        EXPECT_EQ(saved[2][12], 8) << "the stats count the game once, from the old file";
        // Steps off the tmpfs before it is detached and the temporary folder goes at the end of
        // the round.
        fs::current_path(here);
        ::umount2(folder.c_str(), MNT_DETACH);
    }
}

} // namespace
