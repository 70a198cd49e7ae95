// The service with its SQLite file on a small ext4 file system that fills up, as a disk does in
// production: a loop-mounted image, so only root can run it.
#include "ScoreServiceSettings.h"
#include "ScoreServiceTestSupport.h"
#include "store/sqlite/SqliteScoreStore.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vc {
namespace {

using namespace vc::testing;
using Clock = std::chrono::steady_clock;

const std::string key = VELMOR_SUBMISSION_KEY;

// An ext4 image of a few MiB mounted on a folder of its own, unmounted when it goes. No blocks
// are reserved for root, so the tests (run as root) see it full when a user would.
class SmallExt4 {
public:
    SmallExt4(const std::filesystem::path& image, const std::filesystem::path& mountPoint, int mebibytes)
        : mountPoint_(mountPoint) {
        if (::geteuid() != 0) return;
        std::filesystem::create_directories(mountPoint);
        const std::string make = "truncate -s " + std::to_string(mebibytes) + "M '" + image.string() +
                                 "' && mkfs.ext4 -q -F -m 0 '" + image.string() + "' >/dev/null 2>&1 && mount -o loop '" +
                                 image.string() + "' '" + mountPoint.string() + "' 2>/dev/null";
        mounted_ = std::system(make.c_str()) == 0;
    }
    ~SmallExt4() {
        if (!mounted_) return;
        // A service just killed may hold its files for a moment longer.
        const std::string unmount = "umount '" + mountPoint_.string() + "' 2>/dev/null";
        for (int tries = 0; std::system(unmount.c_str()) != 0; ++tries) {
            if (tries == 50) {
                std::system(("umount -l '" + mountPoint_.string() + "'").c_str());
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    bool mounted() const { return mounted_; }

    // Writes a file that takes every free block.
    void fill(const std::filesystem::path& filler) {
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        const std::string chunk(4096, 'x');
        for (std::size_t size = chunk.size(); size > 0; size /= 2)
            while (::write(fd, chunk.data(), size) == static_cast<ssize_t>(size)) {
            }
        ::fsync(fd);
        ::close(fd);
    }

private:
    std::filesystem::path mountPoint_;
    bool mounted_ = false;
};

// The submission's reply: true when confirmed; anything but a confirmation must be a 503.
bool submit(const ScoredProcess& service, const std::string& name) {
    const std::string reply = rawGet(service.port(), submissionTarget(name, "100", signatureFor(name, "100", key)));
    const bool confirmed = reply.find(acceptedWord) != std::string::npos;
    if (!confirmed) {
        EXPECT_EQ(statusOf(reply), 503) << name << ": " << reply;
    }
    return confirmed;
}

std::set<std::string> namesInFile(const std::filesystem::path& file) {
    std::set<std::string> names;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT name FROM submissions", -1, &statement, nullptr) == SQLITE_OK)
            while (sqlite3_step(statement) == SQLITE_ROW)
                names.insert(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return names;
}

TEST(ScoredOnAFullDisk, SubmissionsGet503NothingConfirmedIsLostAndTheServiceHealsOnceThereIsSpace) {
    const TempDir dir;
    const auto mounted = dir.path() / "disk";
    SmallExt4 disk(dir.path() / "disk.img", mounted, 8);
    if (!disk.mounted()) GTEST_SKIP() << "needs root and a loop device to mount a small ext4 image";
    const auto database = mounted / "scores.sqlite3";
    const auto filler = mounted / "filler";
    const auto log = dir.path() / "scored.log";
    const std::vector<std::string> unlimited = {"--submit-burst", "1000000", "--submit-per-minute", "1000000"};
    std::set<std::string> confirmed;
    int next = 0;
    const auto name = [&] { return "f" + std::to_string(++next); };
    {
        ScoredProcess service(database, log, key, unlimited);
        ASSERT_TRUE(service.started()) << readFile(log);
        for (int i = 0; i < 20; ++i) {
            const std::string n = name();
            ASSERT_TRUE(submit(service, n)) << readFile(log);
            confirmed.insert(n);
        }
        disk.fill(filler);
        // The WAL takes commits into the room it has until it must grow: go on until one is refused.
        int refused = 0;
        for (int i = 0; i < 4000 && refused == 0; ++i) {
            const std::string n = name();
            if (submit(service, n)) confirmed.insert(n);
            else ++refused;
        }
        ASSERT_GT(refused, 0) << "the disk never filled";
        // Full, it goes on answering, whatever it tries in between.
        for (int i = 0; i < 20; ++i) {
            const std::string n = name();
            if (submit(service, n)) confirmed.insert(n);
            rawGet(service.port(), scriptPath + "?modo=lectura");
        }
        EXPECT_EQ(service.waitExit(0), -1) << "the service ended on the full disk\n" << readFile(log);
        service.kill();
    }
    {
        // Started again on the still full disk: it serves, and refuses what it cannot store.
        ScoredProcess service(database, log, key, unlimited);
        ASSERT_TRUE(service.started()) << readFile(log);
        for (int i = 0; i < 5; ++i) {
            const std::string n = name();
            if (submit(service, n)) confirmed.insert(n);
        }
        EXPECT_EQ(service.waitExit(0), -1) << "the service ended on the full disk\n" << readFile(log);

        // Room again: it stores without a restart.
        std::filesystem::remove(filler);
        bool stored = false;
        for (const auto until = Clock::now() + std::chrono::seconds(20); !stored && Clock::now() < until;) {
            const std::string n = name();
            stored = submit(service, n);
            if (stored) confirmed.insert(n);
            else std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        EXPECT_TRUE(stored) << readFile(log);
        for (int i = 0; i < 10; ++i) {
            const std::string n = name();
            EXPECT_TRUE(submit(service, n));
            confirmed.insert(n);
        }
        EXPECT_EQ(service.stop(), 0);
    }
    const std::set<std::string> stored = namesInFile(database);
    for (const std::string& n : confirmed) EXPECT_TRUE(stored.count(n)) << n << " was confirmed and is lost";
}

// The WAL's room is a part of what the disk has free: on a disk smaller than its usual room, a
// long run of commits must never fill the disk with WAL, or every commit after would fail.
TEST(ScoredOnAFullDisk, TheWalOfAStoreOnASmallDiskStartsOverBeforeItFillsTheDisk) {
    const TempDir dir;
    const auto mounted = dir.path() / "disk";
    SmallExt4 disk(dir.path() / "disk.img", mounted, 24);
    if (!disk.mounted()) GTEST_SKIP() << "needs root and a loop device to mount a small ext4 image";
    scored::SqliteScoreStore store((mounted / "scores.sqlite3").string());
    std::vector<scored::Submission> submissions(16);
    std::vector<scored::Submission*> batch;
    for (scored::Submission& submission : submissions) batch.push_back(&submission);
    // Some 300 MiB of WAL frames in all, against a 24 MiB disk.
    for (long b = 0; b < 1500; ++b) {
        for (std::size_t i = 0; i < submissions.size(); ++i) {
            const long k = b * static_cast<long>(submissions.size()) + static_cast<long>(i);
            submissions[i] = scored::Submission{};
            submissions[i].name = "p" + std::to_string(k * 7919 % 1000003);
            submissions[i].score = k * 104729 % 900000;
            submissions[i].address = "10.0.0.1";
        }
        store.addSubmissions(batch);
        for (const scored::Submission& submission : submissions)
            ASSERT_TRUE(submission.stored) << "batch " << b << ": " << submission.error;
    }
}

} // namespace
} // namespace vc
