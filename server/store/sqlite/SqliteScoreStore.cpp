#include "store/sqlite/SqliteScoreStore.h"

#include "ops/ServiceLog.h"
#include "store/ScoreSchema.h"
#include "store/sqlite/SqliteStatement.h"

#include <sqlite3.h>

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>

namespace vc::scored {
namespace {

constexpr std::uint64_t freeBytesToOpen = 1 << 20;

std::int64_t now() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::string failureOf(sqlite3* db, const char* what) {
    return std::string(what) + ": " + sqlite3_errmsg(db) + " (SQLite code " +
           std::to_string(sqlite3_extended_errcode(db)) + ")";
}

// Reads through a connection of its own; stale once the writer has opened the path again (a
// rescue, a mended failure), as it may be looking at the files the writer left. A commit by any
// other connection, the writer's or an operator's shell, changes its PRAGMA data_version.
class SqliteTableReader final : public TableReader {
public:
    SqliteTableReader(SqliteScoreStore& store, unsigned generation)
        : store_(store), generation_(generation), db_(connect(store.path())), files_(DatabaseFiles::at(store.path())) {}
    ~SqliteTableReader() override { sqlite3_close_v2(db_); }

    State state(std::string& error) override {
        if (store_.generation() != generation_) return State::Stale;
        if (files_.movedFrom(store_.path()).empty()) return State::Usable;
        // The writer rescues what its connection holds, as it would for a submission; the read
        // that found it fails, so that it is told and logged.
        return store_.check(error) ? State::Stale : State::Failed;
    }
    bool dataVersion(std::int64_t& version, std::string& error) override {
        SqliteStatement& statement = dataVersion_;
        const int step = statement.step();
        if (step == SQLITE_ROW) version = statement.integer(0);
        else error = failureOf(db_, "reading the table");
        statement.reset();
        return step == SQLITE_ROW;
    }
    bool top(int limit, bool verifiedOnly, std::vector<ScoreRow>& rows, std::string& error) override {
        SqliteStatement& statement = verifiedOnly ? topVerified_ : top_;
        statement.bind(1, static_cast<std::int64_t>(limit));
        rows.clear();
        int step;
        while ((step = statement.step()) == SQLITE_ROW) rows.push_back({statement.text(0), statement.integer(1),
                                                                       statement.integer(2) != 0});
        statement.reset();
        if (step != SQLITE_DONE) error = failureOf(db_, "reading the table");
        return step == SQLITE_DONE;
    }

private:
    static sqlite3* connect(const std::string& path) {
        // Read and write, though it only reads: a WAL reader must be able to take its locks in
        // the shared-memory file. No CREATE: the writer has made the file.
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            const std::string message = failureOf(db, "opening a reader");
            sqlite3_close(db);
            throw std::runtime_error(message);
        }
        sqlite3_busy_timeout(db, 5000);
        return db;
    }

    SqliteScoreStore& store_;
    const unsigned generation_;
    sqlite3* const db_; // closed when its statements are finalized, after the destructor's body
    DatabaseFiles files_;
    SqliteStatement dataVersion_{db_, "PRAGMA data_version"};
    SqliteStatement top_{db_, "SELECT name, score, verified FROM best_scores ORDER BY score DESC, submission_id ASC "
                        "LIMIT ?1"};
    SqliteStatement topVerified_{db_, "SELECT name, score, verified FROM best_scores WHERE verified = 1 "
                                "ORDER BY score DESC, submission_id ASC LIMIT ?1"};
};

} // namespace

SqliteScoreStore::SqliteScoreStore(const std::string& path) : path_(path) {
    try {
        open();
    } catch (const std::runtime_error& e) {
        // A full or failing disk is no reason to stop: a service that stops is started again by
        // its supervisor into the same failure, over and over. It waits with the file closed.
        const int cause = openFailure_ & 0xff;
        if (cause != SQLITE_FULL && cause != SQLITE_IOERR) throw;
        logLine(std::string(e.what()) + "; every request that needs it fails until it opens");
    }
}

SqliteScoreStore::~SqliteScoreStore() { close(); }

void SqliteScoreStore::open() {
    std::lock_guard<std::shared_mutex> opening(openMutex_);
    openFailure_ = 0;
    const auto fail = [this](const std::string& what) {
        if (!openFailure_) openFailure_ = db_ ? sqlite3_extended_errcode(db_) : SQLITE_NOMEM;
        const std::string message = "cannot open database " + path_ + ": " + what;
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw std::runtime_error(message);
    };
    // Opening sets up the shared-memory file that SQLite maps, and where the file system's blocks
    // are smaller than a page, a page SQLite then touches may have no block behind it: on a full
    // disk that is SIGBUS, not an error. So the file is only opened with room to spare.
    struct statvfs disk {};
    const std::string folder = path_.find('/') == std::string::npos ? "." : path_.substr(0, path_.rfind('/') + 1);
    std::uint64_t freeBytes = 4 * walBytes;
    if (::statvfs(folder.c_str(), &disk) == 0) freeBytes = static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize;
    if (freeBytes < freeBytesToOpen) {
        openFailure_ = SQLITE_FULL;
        fail("its disk has " + std::to_string(freeBytes) + " bytes free, fewer than the " +
             std::to_string(freeBytesToOpen) + " it is opened with");
    }
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        fail(db_ ? sqlite3_errmsg(db_) : "out of memory");
    try {
        sqlite3_busy_timeout(db_, 5000);
        exec("PRAGMA journal_mode = WAL");
        exec("PRAGMA synchronous = FULL");
        exec("PRAGMA foreign_keys = ON");
        const std::uint64_t walRoom = std::min(walBytes, freeBytes / 4);
        SqliteStatement pageSize(db_, "PRAGMA page_size");
        if (pageSize.step() != SQLITE_ROW) throw std::runtime_error(failureOf(db_, "reading the page size"));
        exec(("PRAGMA wal_autocheckpoint = " + std::to_string(walRoom / pageSize.integer(0))).c_str());
        exec(("PRAGMA journal_size_limit = " + std::to_string(walRoom)).c_str());
        migrate();
        loadBlocked();
    } catch (const std::runtime_error& e) {
        fail(e.what());
    }
    // The files are all open now (the schema check read through the WAL): these are the ones
    // the connection writes to.
    files_ = DatabaseFiles::at(path_);
    // SQLite falls back to reading a file it cannot write; reads may go on, writes reopen.
    readOnly_ = sqlite3_db_readonly(db_, "main") == 1;
    broken_ = false;
    ++generation_;
}

void SqliteScoreStore::close() {
    std::lock_guard<std::shared_mutex> closing(openMutex_);
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

std::string SqliteScoreStore::failure(const char* what) {
    const int code = sqlite3_extended_errcode(db_) & 0xff;
    // Busy is another writer holding the lock, and full a disk without room for the commit, which
    // SQLite has rolled back: no fault of this connection, which goes on reading.
    if (code != SQLITE_BUSY && code != SQLITE_LOCKED && code != SQLITE_FULL) broken_ = true;
    return failureOf(db_, what);
}

bool SqliteScoreStore::rescue(const std::string& why, std::string& error) {
    error = why;
    // The only full copy is what this connection still holds, through the files it has open:
    // copied out beside the path first.
    char pattern[4096];
    std::snprintf(pattern, sizeof pattern, "%s.rescued-XXXXXX", path_.c_str());
    const int fd = ::mkstemp(pattern);
    if (fd < 0) {
        error += "; no copy could be made beside it (" + std::string(std::strerror(errno)) + "), the open one is kept";
        return false;
    }
    ::close(fd);
    const std::string copyPath = pattern;
    sqlite3* copy = nullptr;
    bool copied = sqlite3_open_v2(copyPath.c_str(), &copy, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    if (copied) {
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", db_, "main");
        copied = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
        copied = sqlite3_backup_finish(backup) == SQLITE_OK && copied;
    }
    const std::string copyError = copy ? sqlite3_errmsg(copy) : "out of memory";
    sqlite3_close(copy);
    if (!copied) {
        ::unlink(copyPath.c_str());
        error += "; copying it out failed (" + copyError + "), the open one is kept";
        return false;
    }
    close();
    const DatabaseFiles atPath = DatabaseFiles::at(path_);
    // The old WAL and shared memory, if still at the path, belong to the old file: a connection
    // opening the path would apply them to whatever is there now. Their content is in the copy.
    if (files_.wal.exists && atPath.wal == files_.wal) ::unlink((path_ + "-wal").c_str());
    if (files_.sharedMemory.exists && atPath.sharedMemory == files_.sharedMemory) ::unlink((path_ + "-shm").c_str());
    // Put back in place of a file deleted, or of the very file whose WAL went; a file of someone
    // else's put at the path is theirs to keep.
    const bool ours = !atPath.database.exists || atPath.database == files_.database;
    if (ours && ::rename(copyPath.c_str(), path_.c_str()) == 0)
        error += "; its content was put back at the path";
    else
        error += "; its content was saved to " + copyPath + ", the file now at the path is used";
    try {
        open();
    } catch (const std::exception& e) {
        error += "; reopening failed: ";
        error += e.what();
        return false;
    }
    return true;
}

bool SqliteScoreStore::ready(bool writing, std::string& error) {
    if (db_ && !broken_ && !(writing && readOnly_)) {
        const std::string why = files_.movedFrom(path_);
        if (why.empty()) return true;
        rescue(why, error);
        // The call that found it fails, so that its caller is told and logs why.
        return false;
    }
    close();
    try {
        open();
    } catch (const std::exception& e) {
        error = std::string("reopening: ") + e.what();
        return false;
    }
    if (writing && readOnly_) {
        error = "reopening: " + path_ + " can only be read just now";
        return false;
    }
    return true;
}

void SqliteScoreStore::exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        throw std::runtime_error("database: " + message);
    }
}

void SqliteScoreStore::migrate() {
    int version = 0;
    {
        SqliteStatement current(db_, "PRAGMA user_version");
        if (current.step() != SQLITE_ROW) throw std::runtime_error(failureOf(db_, "reading the schema's version"));
        version = static_cast<int>(current.integer(0));
    }
    if (version > schemaVersion())
        throw std::runtime_error("database schema version " + std::to_string(version) +
                                 " is newer than this service (" + std::to_string(schemaVersion()) + ")");
    for (; version < schemaVersion(); ++version) {
        exec("BEGIN IMMEDIATE");
        try {
            exec(schemaSteps()[static_cast<std::size_t>(version)].sqlite);
            // PRAGMA takes no parameters; the value is our own integer.
            exec(("PRAGMA user_version = " + std::to_string(version + 1)).c_str());
            exec("COMMIT");
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
}

void SqliteScoreStore::loadBlocked() {
    SqliteStatement statement(db_, "SELECT address FROM blocked_addresses");
    std::set<std::string> loaded;
    int step;
    while ((step = statement.step()) == SQLITE_ROW) loaded.insert(statement.text(0));
    if (step != SQLITE_DONE) throw std::runtime_error(failureOf(db_, "reading the blocked addresses"));
    std::lock_guard<std::mutex> lock(blockedMutex_);
    blocked_ = std::move(loaded);
}

bool SqliteScoreStore::isBlocked(const std::string& address) {
    std::lock_guard<std::mutex> lock(blockedMutex_);
    return blocked_.count(address) > 0;
}

bool SqliteScoreStore::blockedAddresses(std::vector<std::string>& addresses, std::string&) {
    std::lock_guard<std::mutex> lock(blockedMutex_);
    addresses.assign(blocked_.begin(), blocked_.end());
    return true;
}

template <typename Body> bool SqliteScoreStore::transaction(const char* what, std::string& error, Body body) {
    error.clear();
    if (!ready(true, error)) return false;
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = failure("beginning the write");
        return false;
    }
    // The body fails with an empty error when it refuses for a reason of its own.
    bool ok = body([this, what, &error] {
        error = failure(what);
        return false;
    });
    // With synchronous=FULL the commit returns once it is on disk.
    if (ok) {
        ok = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok) error = failure("committing");
    }
    if (!ok) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    // Committed, but perhaps into a file no longer at the path: then nothing is confirmed, and
    // what the connection holds is rescued.
    const std::string why = files_.movedFrom(path_);
    if (why.empty()) return true;
    rescue(why, error);
    return false;
}

void SqliteScoreStore::addSubmissions(const std::vector<Submission*>& batch) {
    std::lock_guard<std::timed_mutex> lock(mutex_);
    std::string error;
    const std::int64_t time = now();
    const bool committed = transaction("storing the submissions", error, [&](auto fail) {
        SqliteStatement insert(db_, "INSERT INTO submissions (name, score, submitted_at, address) VALUES (?1, ?2, ?3, ?4)");
        SqliteStatement best(db_, "INSERT INTO best_scores (name, score, submission_id) VALUES (?1, ?2, ?3) "
                            "ON CONFLICT (name) DO UPDATE SET score = excluded.score, "
                            "submission_id = excluded.submission_id, verified = 0 "
                            "WHERE excluded.score > best_scores.score");
        for (Submission* submission : batch) {
            insert.bind(1, submission->name).bind(2, submission->score).bind(3, time).bind(4, submission->address);
            if (insert.step() != SQLITE_DONE) return fail();
            insert.reset();
            submission->id = sqlite3_last_insert_rowid(db_);
            best.bind(1, submission->name).bind(2, submission->score).bind(3, submission->id);
            if (best.step() != SQLITE_DONE) return fail();
            best.reset();
        }
        return true;
    });
    for (Submission* submission : batch) {
        submission->stored = committed;
        if (!committed) submission->error = error;
    }
}

bool SqliteScoreStore::change(std::initializer_list<const char*> statements, const std::string& value, int& changed,
                              std::string& error) {
    changed = 0;
    return transaction("changing", error, [&](auto fail) {
        for (const char* sql : statements) {
            SqliteStatement statement(db_, sql);
            statement.bind(1, value);
            if (statement.parameters() >= 2) statement.bind(2, now());
            if (statement.step() != SQLITE_DONE) return fail();
            changed += sqlite3_changes(db_);
        }
        return true;
    });
}

bool SqliteScoreStore::removeName(const std::string& name, int& removed, std::string& error) {
    std::lock_guard<std::timed_mutex> lock(mutex_);
    return change({"DELETE FROM best_scores WHERE name = ?1", "DELETE FROM submissions WHERE name = ?1",
                   "DELETE FROM replays WHERE name = ?1"},
                  name, removed, error);
}

bool SqliteScoreStore::block(const std::string& address, bool blocked, std::string& error) {
    std::lock_guard<std::timed_mutex> lock(mutex_);
    int changed = 0;
    if (!change({blocked ? "INSERT OR IGNORE INTO blocked_addresses (address, blocked_at) VALUES (?1, ?2)"
                         : "DELETE FROM blocked_addresses WHERE address = ?1"},
                address, changed, error))
        return false;
    std::lock_guard<std::mutex> blockedLock(blockedMutex_);
    if (blocked) blocked_.insert(address);
    else blocked_.erase(address);
    return true;
}

std::unique_ptr<TableReader> SqliteScoreStore::openReader() {
    // Beside the open writer, never alone: the shared-memory file is SQLite's to set up, as the
    // writer's opening did, with room to spare.
    std::shared_lock<std::shared_mutex> lock(openMutex_);
    if (!db_) throw std::runtime_error("cannot read the table: the database is not open");
    return std::make_unique<SqliteTableReader>(*this, generation());
}

bool SqliteScoreStore::check(std::string& error) {
    std::unique_lock<std::timed_mutex> lock(mutex_, checkWait);
    if (!lock.owns_lock()) {
        error = "busy: a write has waited on the database for over " + std::to_string(checkWait.count()) + " s";
        return false;
    }
    return ready(false, error);
}

ReplayTaken SqliteScoreStore::addReplay(const ReplayUpload& upload, std::size_t queueLimit, std::int64_t& id,
                                        std::string& error) {
    std::lock_guard<std::timed_mutex> lock(mutex_);
    ReplayTaken taken = ReplayTaken::Failed;
    const bool committed = transaction("storing the replay", error, [&](auto fail) {
        const auto refuse = [&taken](ReplayTaken why) {
            taken = why;
            return false;
        };
        // In one read: its submission, a proved replay of it, and beside the replay this one
        // replaces, what waits and what its address holds.
        SqliteStatement state(db_, "SELECT EXISTS (SELECT 1 FROM submissions WHERE name = ?1 AND score = ?2), "
                              "EXISTS (SELECT 1 FROM replays WHERE name = ?1 AND score = ?2 AND status = 'verified'), "
                              "(SELECT count(*) FROM replays WHERE status = 'queued' AND NOT (name = ?1 AND score = ?2)), "
                              "(SELECT coalesce(sum(length(bytes)), 0) FROM replays WHERE address = ?3 "
                              "AND NOT (name = ?1 AND score = ?2))");
        if (state.bind(1, upload.name).bind(2, upload.score).bind(3, upload.address).step() != SQLITE_ROW) return fail();
        if (state.integer(0) == 0) return refuse(ReplayTaken::NoSubmission);
        if (state.integer(1) != 0) return refuse(ReplayTaken::AlreadyVerified);
        if (static_cast<std::size_t>(state.integer(2)) >= queueLimit) return refuse(ReplayTaken::QueueFull);
        if (state.integer(3) + static_cast<std::int64_t>(upload.bytes.size()) > replayBytesPerAddress)
            return refuse(ReplayTaken::AddressFull);

        // One replay per submission: a second upload replaces what the first left unproved.
        SqliteStatement replaced(db_, "DELETE FROM replays WHERE name = ?1 AND score = ?2");
        if (replaced.bind(1, upload.name).bind(2, upload.score).step() != SQLITE_DONE) return fail();

        SqliteStatement insert(db_, "INSERT INTO replays (name, score, bytes, size, address, received_at) "
                              "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        insert.bind(1, upload.name).bind(2, upload.score).bindBlob(3, upload.bytes);
        insert.bind(4, static_cast<std::int64_t>(upload.bytes.size())).bind(5, upload.address).bind(6, now());
        if (insert.step() != SQLITE_DONE) return fail();
        id = sqlite3_last_insert_rowid(db_);
        return true;
    });
    return committed ? ReplayTaken::Queued : taken;
}

bool SqliteScoreStore::claimReplay(std::int64_t staleAfterSeconds, QueuedReplay& replay, std::string& error) {
    std::lock_guard<std::timed_mutex> lock(mutex_);
    bool found = false;
    const std::int64_t time = now();
    const bool ok = transaction("claiming a replay", error, [&](auto fail) {
        SqliteStatement next(db_, "SELECT id, name, score, bytes FROM replays WHERE status = 'queued' "
                            "AND (claimed_at IS NULL OR claimed_at < ?1) ORDER BY id LIMIT 1");
        const int step = next.bind(1, time - staleAfterSeconds).step();
        if (step == SQLITE_DONE) return true;
        if (step != SQLITE_ROW) return fail();
        replay = {next.integer(0), next.text(1), next.integer(2), next.text(3)};
        SqliteStatement claim(db_, "UPDATE replays SET claimed_at = ?2 WHERE id = ?1");
        if (claim.bind(1, replay.id).bind(2, time).step() != SQLITE_DONE) return fail();
        found = true;
        return true;
    });
    return ok && found;
}

bool SqliteScoreStore::releaseReplay(std::int64_t id, std::string& error) {
    std::lock_guard<std::timed_mutex> lock(mutex_);
    return transaction("releasing a replay", error, [&](auto fail) {
        SqliteStatement release(db_, "UPDATE replays SET claimed_at = NULL WHERE id = ?1");
        return release.bind(1, id).step() == SQLITE_DONE || fail();
    });
}

bool SqliteScoreStore::finishReplay(std::int64_t id, const ReplayCheck& check, std::string& error) {
    std::lock_guard<std::timed_mutex> lock(mutex_);
    return transaction("storing the replay's check", error, [&](auto fail) {
        SqliteStatement update(db_, "UPDATE replays SET status = ?2, reason = ?3, build = ?4, checked_at = ?5, "
                              "bytes = CASE WHEN ?2 = 'refused' THEN x'' ELSE bytes END WHERE id = ?1");
        update.bind(1, id).bind(2, check.status).bind(3, check.reason).bind(4, check.build).bind(5, now());
        if (update.step() != SQLITE_DONE) return fail();
        if (check.status != ReplayStatus::verified) return true;
        SqliteStatement mark(db_, "UPDATE best_scores SET verified = 1 WHERE (name, score) = "
                            "(SELECT name, score FROM replays WHERE id = ?1)");
        return mark.bind(1, id).step() == SQLITE_DONE || fail();
    });
}

bool SqliteScoreStore::recentReplays(int limit, std::vector<ReplayRecord>& records, std::string& error) {
    std::lock_guard<std::timed_mutex> lock(mutex_);
    records.clear();
    if (!ready(false, error)) return false;
    SqliteStatement recent(db_, "SELECT id, name, score, status, reason, build, size FROM replays ORDER BY id DESC LIMIT ?1");
    recent.bind(1, static_cast<std::int64_t>(limit));
    int step;
    while ((step = recent.step()) == SQLITE_ROW)
        records.push_back({recent.integer(0), recent.text(1), recent.integer(2), recent.text(3), recent.text(4),
                           recent.text(5), recent.integer(6)});
    if (step == SQLITE_DONE) return true;
    error = failureOf(db_, "reading the replays");
    return false;
}

} // namespace vc::scored
