#pragma once
// A game folder as an ordinary player has it, for the tests of hostile files: run as root, the
// folder and what a case put in it belong to `nobody`, and the start-up runs as `nobody` in a
// child, watched for a start-up that blocks.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace playersfolder {

constexpr uid_t ordinaryUser = 65534; // nobody, when we are root

// Before a case prepares the folder: the player can reach it and owns it.
inline void letThePlayerIn(const std::filesystem::path& parent, const std::filesystem::path& folder) {
    if (::geteuid() != 0) return;
    ASSERT_EQ(::chmod(parent.c_str(), 0755), 0); // the ordinary user must reach the game folder
    ASSERT_EQ(::chown(folder.c_str(), ordinaryUser, ordinaryUser), 0);
}

// After: everything the case made there is the player's too.
inline void giveEverythingToThePlayer(const std::filesystem::path& folder) {
    if (::geteuid() != 0) return;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        ASSERT_EQ(::lchown(entry.path().c_str(), ordinaryUser, ordinaryUser), 0);
}

// The child's wait status, or false (the child killed, a failure added) when its start-up has
// not ended within `limit`: a file that blocks the read never returns.
inline bool waitForStartUp(pid_t child, int& status, std::chrono::seconds limit) {
    pid_t done = 0;
    const auto start = std::chrono::steady_clock::now();
    while ((done = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() - start < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (done != 0) return true;
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    ADD_FAILURE() << "start-up blocked for " << limit.count() << " s";
    return false;
}

} // namespace playersfolder
