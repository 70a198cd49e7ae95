#pragma once
#include <sys/types.h>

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
};

// The service's database: every accepted submission, and each name's best one. SQLite in WAL
// mode with a versioned schema (PRAGMA user_version), prepared statements only, one connection
// shared by the request threads under a mutex.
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

    // Stores a submission; a name keeps its best score, an equal later score does not replace it.
    // True only once it is committed to the file at the path; otherwise error says why, in the
    // database's own words.
    // address is the client's, kept with the submission; id is the new submission's.
    bool addSubmission(const std::string& name, std::int64_t score, const std::string& address, std::int64_t& id,
                       std::string& error);

    // Best first, one row per name, ties by the earlier submission. False when the database
    // could not be read to the end: rows is then not the table, and error says why.
    bool top(int limit, std::vector<ScoreRow>& rows, std::string& error);

    // Operator commands. removeName drops every submission of the name and its table row;
    // removed counts the rows gone. A blocked address may submit nothing; the list survives a
    // restart.
    bool removeName(const std::string& name, int& removed, std::string& error);
    bool block(const std::string& address, bool blocked, std::string& error);
    bool isBlocked(const std::string& address);
    std::vector<std::string> blockedAddresses();

    static int schemaVersion();

private:
    struct FileIdentity {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const FileIdentity& other) const {
            return exists == other.exists && device == other.device && inode == other.inode;
        }
    };
    static FileIdentity identityOf(const std::string& path);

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

    const std::string path_;
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    bool broken_ = false;
    bool readOnly_ = false;
    FileIdentity database_, wal_, sharedMemory_;
    sqlite3_stmt* insertSubmission_ = nullptr;
    sqlite3_stmt* upsertBest_ = nullptr;
    sqlite3_stmt* selectTop_ = nullptr;
    std::set<std::string> blocked_;
};

} // namespace vc::scored
