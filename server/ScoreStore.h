#pragma once
#include <cstdint>
#include <mutex>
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
class ScoreStore {
public:
    // Opens or creates the file and brings its schema up to date; throws std::runtime_error
    // when that fails or the file comes from a newer service.
    explicit ScoreStore(const std::string& path);
    ~ScoreStore();
    ScoreStore(const ScoreStore&) = delete;
    ScoreStore& operator=(const ScoreStore&) = delete;

    // Stores a submission; a name keeps its best score, an equal later score does not replace it.
    bool addSubmission(const std::string& name, std::int64_t score);

    // Best first, one row per name, ties by the earlier submission. False when the database
    // could not be read to the end: rows is then not the table.
    bool top(int limit, std::vector<ScoreRow>& rows);

    static int schemaVersion();

private:
    void migrate();
    void exec(const char* sql);
    sqlite3_stmt* prepare(const char* sql);

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insertSubmission_ = nullptr;
    sqlite3_stmt* upsertBest_ = nullptr;
    sqlite3_stmt* selectTop_ = nullptr;
};

} // namespace vc::scored
