#pragma once
#include "FileIdentity.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <set>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vc::scored {

struct ScoreRow {
    std::string name;
    std::int64_t score = 0;
    bool verified = false; // a replay of this very score was re-played and matched
};

// One submission on its way into the database, and what became of it.
struct Submission {
    std::string name;
    std::int64_t score = 0;
    std::string address; // the client's, kept with the submission
    bool stored = false; // committed to the file at the path
    std::int64_t id = 0; // the new submission's, once stored
    std::string error;   // why not, in the database's own words
};

// What the service knows of an uploaded replay; the words are the ones stored and shown.
namespace ReplayStatus {
constexpr const char* queued = "queued";
constexpr const char* verified = "verified";
constexpr const char* mismatch = "mismatch";
constexpr const char* otherBuild = "other-build";
constexpr const char* refused = "refused";
} // namespace ReplayStatus

// A replay as uploaded for a stored submission (name and score as the upload claims them).
struct ReplayUpload {
    std::string name;
    std::int64_t score = 0;
    std::string bytes;
    std::string address;
};

enum class ReplayTaken { Queued, NoSubmission, AlreadyVerified, QueueFull, Failed };

// One replay on its way through the checking worker, and what the check found.
struct QueuedReplay {
    std::int64_t id = 0;
    std::string name;
    std::int64_t score = 0;
    std::string bytes;
};
struct ReplayCheck {
    std::string status; // a ReplayStatus word
    std::string reason;
    std::string build;
};
struct ReplayRecord {
    std::int64_t id = 0;
    std::string name;
    std::int64_t score = 0;
    std::string status, reason, build;
    std::int64_t size = 0;
};

// The service's database: every accepted submission, and each name's best one. SQLite in WAL
// mode with a versioned schema (PRAGMA user_version), prepared statements only. This is the one
// writing connection, under a mutex; the table is read through connections of their own
// (ScoreReader).
//
// The connection mends itself: after a failure (a read-only spell, a full disk) the next call
// opens the file afresh, so the service recovers once the cause is gone. And before any call
// and before confirming a write, the files it has open are checked against the files at the
// path: a database or WAL deleted or replaced under a running service would otherwise take
// every later score with it. Then its whole content is copied out and the path opened again.
class ScoreStore {
public:
    // Opens or creates the file and brings its schema up to date; throws std::runtime_error
    // when that fails or the file comes from a newer service.
    explicit ScoreStore(const std::string& path);
    ~ScoreStore();
    ScoreStore(const ScoreStore&) = delete;
    ScoreStore& operator=(const ScoreStore&) = delete;

    // Stores the submissions in one transaction, in order; a name keeps its best score, an equal
    // later score does not replace it. Each is marked stored only once the transaction is
    // committed to the file at the path; when anything fails, none is.
    void addSubmissions(const std::vector<Submission*>& batch);

    // For a reader that found the files moved: makes the writing connection usable again (a
    // rescue, a reopen). False with error when it is not, or when this call had to rescue it.
    bool check(std::string& error);
    // Counts the openings of the writing connection: readers opened before the last one may hold
    // files that are no longer those at the path.
    unsigned generation() const { return generation_.load(); }
    const std::string& path() const { return path_; }

    // Operator commands. removeName drops every submission of the name and its table row;
    // removed counts the rows gone. A blocked address may submit nothing; the list survives a
    // restart.
    bool removeName(const std::string& name, int& removed, std::string& error);
    bool block(const std::string& address, bool blocked, std::string& error);
    bool isBlocked(const std::string& address);
    std::vector<std::string> blockedAddresses();

    // Replays. One is taken only for a stored submission of its name and score, and while
    // fewer than queueLimit wait for their check; a new one replaces that submission's earlier
    // unverified replay. finishReplay stores the check's result and, when it is verified, marks
    // the name's table row verified if the row still holds that score.
    ReplayTaken addReplay(const ReplayUpload& upload, std::size_t queueLimit, std::int64_t& id, std::string& error);
    // The oldest replay waiting for its check; false when there is none or on error.
    bool nextQueuedReplay(QueuedReplay& replay, std::string& error);
    bool finishReplay(std::int64_t id, const ReplayCheck& check, std::string& error);
    std::vector<ReplayRecord> recentReplays(int limit);

    static int schemaVersion();

private:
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
    void migrate();
    void loadBlocked();
    // Runs the statements in one transaction, ?1 bound to value and ?2 to the time.
    bool change(std::initializer_list<const char*> statements, const std::string& value, int& changed,
                std::string& error);
    // Runs body inside one write transaction and confirms its commit as addSubmissions does.
    template <typename Body> bool transaction(const char* what, std::string& error, Body body);

    const std::string path_;
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    bool broken_ = false;
    bool readOnly_ = false;
    FileIdentity database_, wal_, sharedMemory_;
    sqlite3_stmt* insertSubmission_ = nullptr;
    sqlite3_stmt* upsertBest_ = nullptr;
    std::atomic<unsigned> generation_{0};
    // Apart from the connection's mutex: a submission's check must not wait for a commit.
    std::mutex blockedMutex_;
    std::set<std::string> blocked_;
};

} // namespace vc::scored
