#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vc::scored {

// The rows the table shows.
constexpr int tableSize = 100;

// What the replays uploaded from one address may hold in the database at most: some 800 whole
// games. A refused replay keeps its verdict, not its bytes, and counts for nothing.
constexpr std::int64_t replayBytesPerAddress = 64LL << 20;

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
    bool stored = false; // committed to the database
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

enum class ReplayTaken { Queued, NoSubmission, AlreadyVerified, QueueFull, AddressFull, Failed };

// One replay on its way through a checking worker, and what the check found.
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
    std::int64_t size = 0; // as uploaded, whether its bytes are still kept or not
};

// A connection (or a way to one) that reads the table, used by one request thread at a time.
class TableReader {
public:
    enum class State {
        Usable, // read on through it
        Stale,  // open a new one: what it reads may no longer be the database
        Failed, // error says why; the read that found it fails
    };
    virtual ~TableReader() = default;
    virtual State state(std::string& error) = 0;
    // A number that differs from the last one this reader returned once the table may have
    // changed. False with error when the database cannot be read.
    virtual bool dataVersion(std::int64_t& version, std::string& error) = 0;
    // The best `limit` rows (at most tableSize), best first, ties to the earlier submission;
    // only verified rows when verifiedOnly.
    virtual bool top(int limit, bool verifiedOnly, std::vector<ScoreRow>& rows, std::string& error) = 0;
};

// The service's database: every accepted submission, and each name's best one, under a
// versioned schema brought up to date in place at start, prepared statements only. Either an
// SQLite file (one machine) or a PostgreSQL database shared by several service instances;
// openScoreStore picks by what --db names.
class ScoreStore {
public:
    ScoreStore() = default;
    virtual ~ScoreStore() = default;
    ScoreStore(const ScoreStore&) = delete;
    ScoreStore& operator=(const ScoreStore&) = delete;

    // Stores the submissions in one transaction, in order; a name keeps its best score, an equal
    // later score does not replace it. Each is marked stored only once the transaction is
    // committed; when anything fails, none is.
    virtual void addSubmissions(const std::vector<Submission*>& batch) = 0;

    // A new reader of the table; throws std::runtime_error when none can be opened.
    virtual std::unique_ptr<TableReader> openReader() = 0;

    // Whether the database can be used just now (mending the connection if it can); false with
    // error when it cannot.
    virtual bool check(std::string& error) = 0;

    // Operator commands. removeName drops every submission of the name and its table row;
    // removed counts the rows gone. A blocked address may submit nothing; the list survives a
    // restart.
    virtual bool removeName(const std::string& name, int& removed, std::string& error) = 0;
    virtual bool block(const std::string& address, bool blocked, std::string& error) = 0;
    virtual bool isBlocked(const std::string& address) = 0;
    virtual bool blockedAddresses(std::vector<std::string>& addresses, std::string& error) = 0;

    // Replays. One is taken only for a stored submission of its name and score, and while fewer
    // than queueLimit wait for their check, and while the replays of its address hold no more
    // than replayBytesPerAddress with it; it replaces that submission's earlier unverified
    // replay. A worker claims the oldest waiting one (or one whose claim is older than
    // staleAfterSeconds: its worker is gone), and either finishes it or releases it to wait
    // again. finishReplay stores the check's result and, when it is verified, marks the name's
    // table row verified if the row still holds that score; a better score later clears the mark.
    // A refused replay's bytes are dropped then.
    virtual ReplayTaken addReplay(const ReplayUpload& upload, std::size_t queueLimit, std::int64_t& id,
                                  std::string& error) = 0;
    // False when none waits, or with error when the database failed.
    virtual bool claimReplay(std::int64_t staleAfterSeconds, QueuedReplay& replay, std::string& error) = 0;
    virtual bool releaseReplay(std::int64_t id, std::string& error) = 0;
    virtual bool finishReplay(std::int64_t id, const ReplayCheck& check, std::string& error) = 0;
    // The latest `limit` replays, newest first; false with error when the database failed.
    virtual bool recentReplays(int limit, std::vector<ReplayRecord>& records, std::string& error) = 0;

    // What the log may say about the database: a path, or host and database, never a password.
    virtual std::string describe() const = 0;
};

// True when --db names a PostgreSQL database (a postgresql:// or postgres:// URI).
bool isPostgresDatabase(const std::string& database);
// The SQLite path that --db names: "sqlite:PATH" or a bare PATH.
std::string sqlitePath(const std::string& database);

// Opens the store --db names, its schema up to date; throws std::runtime_error when it cannot.
std::unique_ptr<ScoreStore> openScoreStore(const std::string& database);

} // namespace vc::scored
