/*
 * Stores submissions and each name's best score in a SQLite file and reads the ranking back. The
 * constructor opens the file, sets the connection up, migrates the schema and only then prepares
 * the statements, since preparing one needs its tables to exist. addSubmission and top reuse those
 * statements, each call under the one mutex. Setup failures are thrown as std::runtime_error;
 * these two calls report database failures by returning false.
 */
#include "ScoreStore.h"

#include <sqlite3.h>

#include <ctime>
#include <stdexcept>

namespace vc::scored {
namespace {

// Each entry takes the schema from version i to i + 1; append, never edit a shipped one.
const char* const migrations[] = {
    R"sql(
    CREATE TABLE submissions (
        id           INTEGER PRIMARY KEY,
        name         TEXT    NOT NULL,
        score        INTEGER NOT NULL,
        submitted_at INTEGER NOT NULL
    );
    CREATE TABLE best_scores (
        name          TEXT    PRIMARY KEY,
        score         INTEGER NOT NULL,
        submission_id INTEGER NOT NULL REFERENCES submissions(id)
    );
    CREATE INDEX best_scores_rank ON best_scores (score DESC, submission_id ASC);
    )sql",
};
constexpr int migrationCount = static_cast<int>(sizeof migrations / sizeof migrations[0]);

// Makes a reused prepared statement ready for its next use on leaving the scope, whether by return
// or exception. Declared after the lock guard, it is destroyed before the mutex is released, so no
// other thread meets a half-stepped statement.
class Reset {
public:
    explicit Reset(sqlite3_stmt* statement) : statement_(statement) {}
    ~Reset() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    Reset(const Reset&) = delete;
    Reset& operator=(const Reset&) = delete;

private:
    sqlite3_stmt* statement_;
};

} // namespace

int ScoreStore::schemaVersion() { return migrationCount; }

ScoreStore::ScoreStore(const std::string& path) {
    // NOMUTEX turns off SQLite's own locking of the connection, so calls that share db_ must be
    // serialised by mutex_.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("cannot open database " + path + ": " + message);
    }
    try {
        sqlite3_busy_timeout(db_, 5000);
        exec("PRAGMA journal_mode = WAL");
        exec("PRAGMA synchronous = FULL"); // a stored score survives a power cut
        exec("PRAGMA foreign_keys = ON");
        migrate();
        insertSubmission_ = prepare("INSERT INTO submissions (name, score, submitted_at) VALUES (?1, ?2, ?3)");
        // With 500 stored from submission 7, another 500 fails the WHERE and the row keeps
        // submission 7, so the earlier of two equal scores ranks first; 501 replaces both columns.
        // A skipped update still ends in SQLITE_DONE.
        upsertBest_ = prepare(
            "INSERT INTO best_scores (name, score, submission_id) VALUES (?1, ?2, ?3) "
            "ON CONFLICT (name) DO UPDATE SET score = excluded.score, submission_id = excluded.submission_id "
            "WHERE excluded.score > best_scores.score");
        selectTop_ = prepare("SELECT name, score FROM best_scores ORDER BY score DESC, submission_id ASC LIMIT ?1");
    } catch (...) {
        // The destructor does not run when the constructor throws. Statements not yet prepared are
        // null, which sqlite3_finalize ignores; sqlite3_close would refuse while one was left
        // open.
        sqlite3_finalize(insertSubmission_);
        sqlite3_finalize(upsertBest_);
        sqlite3_finalize(selectTop_);
        sqlite3_close(db_);
        throw;
    }
}

ScoreStore::~ScoreStore() {
    sqlite3_finalize(insertSubmission_);
    sqlite3_finalize(upsertBest_);
    sqlite3_finalize(selectTop_);
    sqlite3_close(db_);
}

void ScoreStore::exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        throw std::runtime_error("database: " + message);
    }
}

sqlite3_stmt* ScoreStore::prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("database: ") + sqlite3_errmsg(db_));
    return statement;
}

void ScoreStore::migrate() {
    sqlite3_stmt* statement = prepare("PRAGMA user_version");
    int version = 0;
    if (sqlite3_step(statement) == SQLITE_ROW) version = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    if (version > migrationCount)
        throw std::runtime_error("database schema version " + std::to_string(version) +
                                 " is newer than this service (" + std::to_string(migrationCount) + ")");
    // A new file has version 0: with one migration the loop runs entry 0 and records version 1,
    // and a file already at 1 skips it. Schema change and version number commit together, so a
    // failed step is rolled back whole and can be tried again at the next open.
    for (; version < migrationCount; ++version) {
        exec("BEGIN IMMEDIATE");
        try {
            exec(migrations[version]);
            // PRAGMA takes no parameters; the value is our own integer.
            exec(("PRAGMA user_version = " + std::to_string(version + 1)).c_str());
            exec("COMMIT");
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
}

bool ScoreStore::addSubmission(const std::string& name, std::int64_t score) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    bool ok = false;
    {
        Reset resetInsert(insertSubmission_);
        sqlite3_bind_text(insertSubmission_, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(insertSubmission_, 2, score);
        sqlite3_bind_int64(insertSubmission_, 3, static_cast<sqlite3_int64>(std::time(nullptr)));
        ok = sqlite3_step(insertSubmission_) == SQLITE_DONE;
    }
    if (ok) {
        const sqlite3_int64 id = sqlite3_last_insert_rowid(db_);
        Reset resetUpsert(upsertBest_);
        sqlite3_bind_text(upsertBest_, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(upsertBest_, 2, score);
        sqlite3_bind_int64(upsertBest_, 3, id);
        ok = sqlite3_step(upsertBest_) == SQLITE_DONE;
    }
    if (ok) ok = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail.
    if (!ok) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return ok;
}

// A limit of 0 gives no rows and a negative one lifts the limit, as SQLite reads it. When false is
// returned, rows may hold the part read before the error.
bool ScoreStore::top(int limit, std::vector<ScoreRow>& rows) {
    std::lock_guard<std::mutex> lock(mutex_);
    rows.clear();
    Reset reset(selectTop_);
    sqlite3_bind_int(selectTop_, 1, limit);
    int step;
    while ((step = sqlite3_step(selectTop_)) == SQLITE_ROW) {
        ScoreRow row;
        const unsigned char* name = sqlite3_column_text(selectTop_, 0);
        row.name = name ? reinterpret_cast<const char*>(name) : "";
        row.score = sqlite3_column_int64(selectTop_, 1);
        rows.push_back(std::move(row));
    }
    return step == SQLITE_DONE;
}

} // namespace vc::scored
