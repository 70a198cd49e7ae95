#pragma once
#include "store/FileIdentity.h"
#include "store/ScoreStore.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <vector>

struct sqlite3;

namespace vc::scored {

// The score table in one SQLite file, for one machine, used as SQLite means it to be: WAL mode
// with synchronous=FULL (a commit has returned only once it is on disk), SQLite's own automatic
// checkpoints, the schema's version in PRAGMA user_version, prepared statements only. This is
// the one writing connection, under a mutex; the table is read through connections of their own
// (openReader).
//
// The connection mends itself: after a failure (a read-only spell, a full disk) the next call
// opens the file afresh, so the service recovers once the cause is gone; a file that cannot be
// opened at start for such a cause is tried again the same way. And before any call and before
// confirming a write, the files it has open are checked against the files at the path: a
// database or WAL deleted or replaced under a running service would otherwise take every later
// score with it. Then what the connection holds is copied out (SQLite's online backup) and the
// path opened again.
class SqliteScoreStore final : public ScoreStore {
public:
    // The WAL's room. SQLite copies the WAL into the file once it holds this much, in the commit
    // that crosses the mark, which waits for the copy and its sync. A busy service's commit
    // writes some 80 to 100 pages: at SQLite's default of 1000 pages one commit in twelve waited,
    // at this mark (32768 pages of the default size) one in three hundred, and a page that many
    // commits changed is copied once. At most a quarter of the disk's free space at opening: on a
    // small disk the WAL must start over before it fills the disk, or every commit would fail
    // with nothing to make room. A WAL that one large transaction grew past the mark is cut back
    // to it once emptied; below it, the file is written over in place.
    static constexpr std::uint64_t walBytes = std::uint64_t{128} << 20;

    // Opens or creates the file and brings its schema up to date; throws std::runtime_error
    // when the file cannot be a score database (not one, from a newer service, no folder for
    // it). When only the disk stands in the way (full, failing), it logs why and starts
    // without: every call fails until the file opens.
    explicit SqliteScoreStore(const std::string& path);
    ~SqliteScoreStore() override;

    // Each submission is marked stored once the one transaction of them all has committed to
    // the file at the path.
    void addSubmissions(const std::vector<Submission*>& batch) override;

    // For a reader that found the files moved, and the health check: makes the writing
    // connection usable again (a rescue, a reopen). False with error when it is not, when this
    // call had to rescue it, or when a write has held the connection for longer than checkWait
    // (another program holding the database's lock): then the error says "busy".
    bool check(std::string& error) override;
    static constexpr std::chrono::seconds checkWait{1};
    // Counts the openings of the writing connection: readers opened before the last one may hold
    // files that are no longer those at the path.
    unsigned generation() const { return generation_.load(); }
    const std::string& path() const { return path_; }

    bool removeName(const std::string& name, int& removed, std::string& error) override;
    bool block(const std::string& address, bool blocked, std::string& error) override;
    bool isBlocked(const std::string& address) override;
    bool blockedAddresses(std::vector<std::string>& addresses, std::string& error) override;
    std::unique_ptr<TableReader> openReader() override;
    std::string describe() const override { return "SQLite " + path_; }

    ReplayTaken addReplay(const ReplayUpload& upload, std::size_t queueLimit, std::int64_t& id,
                          std::string& error) override;
    bool claimReplay(std::int64_t staleAfterSeconds, QueuedReplay& replay, std::string& error) override;
    bool releaseReplay(std::int64_t id, std::string& error) override;
    bool finishReplay(std::int64_t id, const ReplayCheck& check, std::string& error) override;
    bool recentReplays(int limit, std::vector<ReplayRecord>& records, std::string& error) override;

private:
    // Throws std::runtime_error with the SQLite code that failed.
    void open();
    void close();
    // Makes the connection usable: reopens it after a failure, and rescues and reopens it when
    // its files are no longer those at the path. False with error when it is not usable.
    bool ready(bool writing, std::string& error);
    bool rescue(const std::string& why, std::string& error);
    std::string failure(const char* what);
    void exec(const char* sql);
    void migrate();
    void loadBlocked();
    // Runs the statements in one transaction, ?1 bound to value and ?2 to the time.
    bool change(std::initializer_list<const char*> statements, const std::string& value, int& changed,
                std::string& error);
    // Runs body(fail) in one write transaction; true once it has committed into the file at the
    // path. body returns false through fail() when the database failed, or on its own to refuse.
    template <typename Body> bool transaction(const char* what, std::string& error, Body body);

    const std::string path_;
    std::timed_mutex mutex_;
    // Held alone by the opening and the closing of the connection, and shared by a reader's
    // opening: a reader never opens the path while the writer has it closed or half open, nor
    // waits for a write.
    std::shared_mutex openMutex_;
    sqlite3* db_ = nullptr;
    int openFailure_ = 0; // the SQLite code of the last failed open
    bool broken_ = false;
    bool readOnly_ = false;
    DatabaseFiles files_;
    std::atomic<unsigned> generation_{0};
    // Apart from the connection's mutex: a submission's check must not wait for a commit.
    std::mutex blockedMutex_;
    std::set<std::string> blocked_;
};

} // namespace vc::scored
