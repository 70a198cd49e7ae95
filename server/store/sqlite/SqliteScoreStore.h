#pragma once
#include "store/FileIdentity.h"
#include "store/ScoreStore.h"
#include "store/sqlite/WalCheckpointer.h"

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vc::scored {

// The score table in one SQLite file, for one machine: WAL mode, the schema's version in PRAGMA
// user_version, prepared statements only. This is the one
// writing connection, under a mutex; the table is read through connections of their own
// (ScoreReader), and the WAL copied into the file through another (WalCheckpointer).
//
// The connection mends itself: after a failure (a read-only spell, a full disk) the next call
// opens the file afresh, so the service recovers once the cause is gone. And before any call
// and before confirming a write, the files it has open are checked against the files at the
// path: a database or WAL deleted or replaced under a running service would otherwise take
// every later score with it. Then its whole content is copied out and the path opened again.
class SqliteScoreStore final : public ScoreStore {
public:
    // Opens or creates the file and brings its schema up to date; throws std::runtime_error
    // when that fails or the file comes from a newer service.
    explicit SqliteScoreStore(const std::string& path);
    ~SqliteScoreStore() override;

    // Stores the submissions in one transaction, in order; a name keeps its best score, an equal
    // later score does not replace it. Each is marked stored only once the transaction is
    // committed to the file at the path; when anything fails, none is.
    void addSubmissions(const std::vector<Submission*>& batch) override;
    // The same in two steps: the commit, then the sync of the WAL that makes it durable.
    bool writeSubmissions(const std::vector<Submission*>& batch, std::uint64_t& written) override;
    void syncSubmissions(const std::vector<Submission*>& batch, std::uint64_t written) override;

    // For a reader that found the files moved: makes the writing connection usable again (a
    // rescue, a reopen). False with error when it is not, or when this call had to rescue it.
    bool check(std::string& error) override;
    // Counts the openings of the writing connection: readers opened before the last one may hold
    // files that are no longer those at the path.
    unsigned generation() const { return generation_.load(); }
    const std::string& path() const { return path_; }

    // Operator commands. removeName drops every submission of the name and its table row;
    // removed counts the rows gone. A blocked address may submit nothing; the list survives a
    // restart.
    bool removeName(const std::string& name, int& removed, std::string& error) override;
    bool block(const std::string& address, bool blocked, std::string& error) override;
    bool isBlocked(const std::string& address) override;
    std::vector<std::string> blockedAddresses() override;
    std::unique_ptr<TableReader> openReader() override;
    std::string describe() const override { return "SQLite " + path_; }

    ReplayTaken addReplay(const ReplayUpload& upload, std::size_t queueLimit, std::int64_t& id,
                          std::string& error) override;
    bool claimReplay(std::int64_t staleAfterSeconds, QueuedReplay& replay, std::string& error) override;
    bool releaseReplay(std::int64_t id, std::string& error) override;
    bool finishReplay(std::int64_t id, const ReplayCheck& check, std::string& error) override;
    std::vector<ReplayRecord> recentReplays(int limit) override;


private:
    // The files a connection has open, as they were when it opened them.
    struct OpenFiles {
        FileIdentity database, wal, sharedMemory;
        // Why these are no longer the files at path; empty when they are.
        std::string movedFrom(const std::string& path) const;
    };
    // What a sync of the WAL works on. Shared: a sync under way keeps its descriptor open, and
    // never syncs a number that a reopening has given to another file meanwhile.
    struct SyncTarget {
        int wal = -1; // -1: the connection syncs at each commit itself (no WAL could be opened)
        OpenFiles files;
        SyncTarget() = default;
        SyncTarget(const SyncTarget&) = delete;
        SyncTarget& operator=(const SyncTarget&) = delete;
        ~SyncTarget() {
            if (wal >= 0) ::close(wal);
        }
    };

    void open();
    void close();
    // Makes the connection usable: reopens it after a failure, and rescues and reopens it when
    // its files are no longer those at the path. False with error when it is not usable.
    bool ready(bool writing, std::string& error);
    // Why the open files are no longer those at the path; empty when they are.
    std::string filesMoved() const;
    bool rescue(const std::string& why, std::string& error);
    std::string failure(const char* what);
    void exec(const char* sql);
    sqlite3_stmt* prepare(const char* sql);
    // The first column of the first row, or 0.
    int integer(const char* sql);
    void migrate();
    void loadBlocked();
    // Runs the statements in one transaction, ?1 bound to value and ?2 to the time.
    bool change(std::initializer_list<const char*> statements, const std::string& value, int& changed,
                std::string& error);
    // Runs body(fail) in one write transaction and confirms its commit as addSubmissions does.
    // body returns false through fail() when the database failed, or on its own to refuse.
    template <typename Body> bool transaction(const char* what, std::string& error, Body body);
    // Makes what was committed through the WAL handle of opening `opening` durable; false with
    // error when it failed, or when the connection has been opened again since.
    bool syncWal(std::uint64_t opening, std::string& error);

    const std::string path_;
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    bool broken_ = false;
    bool readOnly_ = false;
    OpenFiles files_;
    sqlite3_stmt* insertSubmission_ = nullptr;
    sqlite3_stmt* upsertBest_ = nullptr;
    std::atomic<unsigned> generation_{0};
    // The connection's commits only write at their sync (gatheredWalWritesVfs) and the WAL is
    // synced through a descriptor of ours, apart from the connection's mutex: a commit may be
    // written while the one before waits for the disk. walOpening_ counts the openings of the
    // connection: a commit is made durable only through the target it was written beside.
    std::mutex syncMutex_;
    std::shared_ptr<const SyncTarget> syncTarget_;
    std::uint64_t walOpening_ = 0;
    std::atomic<bool> syncFailed_{false};
    std::unique_ptr<WalCheckpointer> checkpointer_;
    // Apart from the connection's mutex: a submission's check must not wait for a commit.
    std::mutex blockedMutex_;
    std::set<std::string> blocked_;
};

} // namespace vc::scored
