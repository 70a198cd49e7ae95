/*
 * Reads the score table through an SQLite connection of its own. The constructor opens the file,
 * prepares the change check and notes which files it found; top prepares each of its two queries
 * when first asked for it and keeps it. After that, failures come back as false with a text. The
 * connection is opened without SQLite's own locking, so one thread at a time may use a reader.
 */
#include "store/ScoreReader.h"

#include <sqlite3.h>

#include <stdexcept>

namespace vc::scored {

ScoreReader::ScoreReader(const std::string& path) : path_(path) {
    // Read and write, though it only reads: a WAL reader must be able to take its locks in the
    // shared-memory file. No CREATE: the writer has made the file, and a missing one is an error.
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails; it holds the message, which
        // must be copied before the close, and it has to be closed.
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw std::runtime_error("opening a reader of " + path_ + ": " + message);
    }
    // Waits up to 5000 milliseconds for a lock before a call fails as busy.
    sqlite3_busy_timeout(db_, 5000);
    // The destructor does not run when the constructor throws, so a failure here must release the
    // statement and connection itself. Finalizing a null statement does nothing.
    const auto prepare = [this](const char* sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) {
            const std::string message = sqlite3_errmsg(db_);
            sqlite3_finalize(dataVersion_);
            sqlite3_close(db_);
            throw std::runtime_error("opening a reader of " + path_ + ": " + message);
        }
        return statement;
    };
    dataVersion_ = prepare("PRAGMA data_version");
    database_ = FileIdentity::of(path_);
    wal_ = FileIdentity::of(path_ + "-wal");
}

ScoreReader::~ScoreReader() {
    // Statements go before the connection: sqlite3_close refuses to close while one is left.
    sqlite3_finalize(dataVersion_);
    for (sqlite3_stmt* statement : selectTop_) sqlite3_finalize(statement);
    sqlite3_close(db_);
}

// Describes the connection's latest failed call, so it must run before another SQLite call
// replaces the message.
std::string ScoreReader::failure(const char* what) {
    return std::string(what) + ": " + sqlite3_errmsg(db_) + " (SQLite code " +
           std::to_string(sqlite3_extended_errcode(db_)) + ")";
}

std::string ScoreReader::filesMoved() const {
    const FileIdentity database = FileIdentity::of(path_);
    if (!(database == database_))
        return std::string("the database file ") + (database.exists ? "was replaced" : "was deleted") +
               " while the service had it open";
    // A WAL file absent at opening is not compared, so one that appears later does not count as
    // moved.
    if (wal_.exists) {
        const FileIdentity wal = FileIdentity::of(path_ + "-wal");
        if (!(wal == wal_))
            return std::string("the database's WAL file ") + (wal.exists ? "was replaced" : "was deleted") +
                   " while the service had it open";
    }
    return {};
}

bool ScoreReader::dataVersion(std::int64_t& version, std::string& error) {
    // The number means something only against earlier ones from this same connection. On failure
    // version keeps its old value.
    const int step = sqlite3_step(dataVersion_);
    if (step == SQLITE_ROW) version = sqlite3_column_int64(dataVersion_, 0);
    else error = failure("reading the table");
    sqlite3_reset(dataVersion_);
    return step == SQLITE_ROW;
}

bool ScoreReader::top(int limit, bool verifiedOnly, std::vector<ScoreRow>& rows, std::string& error) {
    static const char* const queries[2] = {
        "SELECT name, score, verified FROM best_scores WHERE leads = 1 ORDER BY score DESC, submission_id ASC "
        "LIMIT ?1",
        "SELECT name, score, verified FROM best_scores WHERE verified = 1 ORDER BY score DESC, submission_id ASC "
        "LIMIT ?1"};
    rows.clear();
    // A reference to the member, so the statement prepared below stays for later calls.
    sqlite3_stmt*& selectTop = selectTop_[verifiedOnly ? 1 : 0];
    if (!selectTop && sqlite3_prepare_v2(db_, queries[verifiedOnly ? 1 : 0], -1, &selectTop, nullptr) != SQLITE_OK) {
        sqlite3_finalize(selectTop);
        selectTop = nullptr;
        error = failure("reading the table");
        return false;
    }
    sqlite3_bind_int(selectTop, 1, limit);
    int step;
    while ((step = sqlite3_step(selectTop)) == SQLITE_ROW) {
        ScoreRow row;
        const unsigned char* name = sqlite3_column_text(selectTop, 0);
        // A null column gives a null pointer, from which a std::string must not be built.
        row.name = name ? reinterpret_cast<const char*>(name) : "";
        row.score = sqlite3_column_int64(selectTop, 1);
        row.verified = sqlite3_column_int(selectTop, 2) != 0;
        rows.push_back(std::move(row));
    }
    // Rows read before the failure stay in rows, so the caller must heed the result.
    if (step != SQLITE_DONE) error = failure("reading the table");
    // Ends the read; a statement left unfinished would hold this connection to its old snapshot of
    // the database.
    sqlite3_reset(selectTop);
    return step == SQLITE_DONE;
}

} // namespace vc::scored
