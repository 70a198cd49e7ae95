#include "store/sqlite/SqliteScoreStore.h"

#include "store/sqlite/GatheredWalWrites.h"
#include "store/ScoreReader.h"
#include "store/ScoreSchema.h"
#include "store/sqlite/SqliteTableWatch.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>

namespace vc::scored {
namespace {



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

// A statement prepared for one call, for the rare writes that do not earn a kept one.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { ok_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) == SQLITE_OK; }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int parameters() const { return sqlite3_bind_parameter_count(statement_); }
    void bind(int index, const std::string& text) {
        sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    void bindBlob(int index, const std::string& bytes) {
        sqlite3_bind_blob(statement_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }
    void bind(int index, std::int64_t value) { sqlite3_bind_int64(statement_, index, value); }
    // SQLITE_ROW, SQLITE_DONE or an error code; a statement that did not prepare gives SQLITE_ERROR.
    int step() { return ok_ ? sqlite3_step(statement_) : SQLITE_ERROR; }
    std::int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
    std::string text(int column) const {
        const void* bytes = sqlite3_column_blob(statement_, column);
        return bytes ? std::string(static_cast<const char*>(bytes),
                                   static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                     : std::string();
    }

private:
    sqlite3_stmt* statement_ = nullptr;
    bool ok_ = false;
};


// Reads through a connection of its own; stale once the writer has opened the path again (a
// rescue, a mended failure), as it may be looking at the files the writer left.
class SqliteTableReader final : public TableReader {
public:
    SqliteTableReader(SqliteScoreStore& store, unsigned generation)
        : store_(store), generation_(generation), reader_(store.path()) {}

    State state(std::string& error) override {
        if (store_.generation() != generation_) return State::Stale;
        const std::string why = reader_.filesMoved();
        if (why.empty()) return State::Usable;
        // The writer rescues what its connection holds, as it would for a submission; the read
        // that found it fails, so that it is told and logged.
        return store_.check(error) ? State::Stale : State::Failed;
    }
    bool dataVersion(std::int64_t& version, std::string& error) override {
        return reader_.dataVersion(version, error);
    }
    bool top(int limit, bool verifiedOnly, std::vector<ScoreRow>& rows, std::string& error) override {
        return reader_.top(limit, verifiedOnly, rows, error);
    }
    std::shared_ptr<const TableWatch> watch() override {
        if (!watch_) watch_ = SqliteTableWatch::open(store_, generation_, reader_.databaseFile(), reader_.walFile());
        return watch_;
    }

private:
    SqliteScoreStore& store_;
    const unsigned generation_;
    ScoreReader reader_;
    std::shared_ptr<const TableWatch> watch_;
};

} // namespace

SqliteScoreStore::SqliteScoreStore(const std::string& path)
    : path_(path), checkpointer_(std::make_unique<WalCheckpointer>(path, [this] { return generation(); })) {
    open();
}

SqliteScoreStore::~SqliteScoreStore() {
    // Its connection goes first: the writer's, closing last, then leaves no WAL behind.
    checkpointer_.reset();
    close();
}

void SqliteScoreStore::open() {
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        gatheredWalWritesVfs()) != SQLITE_OK) {
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        close();
        throw std::runtime_error("cannot open database " + path_ + ": " + message);
    }
    try {
        sqlite3_busy_timeout(db_, 5000);
        // A new file gets the smallest pages: each submission changes a page in each of two
        // indexes, and every changed page goes whole into the WAL and through its sync before the
        // answer (512-byte pages: some 4 per cent more submissions a second than 1 KiB ones).
        // An existing file keeps the size it has.
        exec(("PRAGMA page_size = " + std::to_string(smallestPageSize)).c_str());
        exec("PRAGMA journal_mode = WAL");
        // Every commit ends with a sync of the WAL; once the WAL handle below is ours, that sync
        // only writes what the commit gathered, and the handle makes it durable.
        exec("PRAGMA synchronous = FULL");
        exec("PRAGMA foreign_keys = ON");
        migrate();
        // Checkpoints on a thread of their own from now on, not in the middle of a commit.
        checkpointer_->usePageSize(integer("PRAGMA page_size"));
        sqlite3_wal_hook(db_, &WalCheckpointer::afterCommit, checkpointer_.get());
        insertSubmission_ =
            prepare("INSERT INTO submissions (name, score, submitted_at, address) VALUES (?1, ?2, ?3, ?4)");
        upsertBest_ = prepare(
            "INSERT INTO best_scores (name, score, submission_id) VALUES (?1, ?2, ?3) "
            "ON CONFLICT (name) DO UPDATE SET score = excluded.score, submission_id = excluded.submission_id, "
            "verified = 0 WHERE excluded.score > best_scores.score");
        loadBlocked();
        // The files are all open now (the schema check read through the WAL): these are the ones
        // the connection writes to.
        files_.database = FileIdentity::of(path_);
        files_.wal = FileIdentity::of(path_ + "-wal");
        files_.sharedMemory = FileIdentity::of(path_ + "-shm");
        // SQLite falls back to reading a file it cannot write; reads may go on, writes reopen.
        readOnly_ = sqlite3_db_readonly(db_, "main") == 1;
        // A stored score survives a power cut: every commit is synced before it is confirmed,
        // through a handle on the very WAL the connection writes.
        int wal = ::open((path_ + "-wal").c_str(), O_RDONLY | O_CLOEXEC);
        if (wal >= 0 &&
            !(files_.wal.exists && FileIdentity::ofOpen(wal) == files_.wal && leaveCommitSyncsToCaller(db_))) {
            ::close(wal);
            wal = -1;
        }
        auto target = std::make_shared<SyncTarget>();
        target->wal = wal;
        target->files = files_;
        {
            std::lock_guard<std::mutex> lock(syncMutex_);
            syncTarget_ = std::move(target);
            ++walOpening_;
        }
    } catch (...) {
        close();
        throw;
    }
    broken_ = false;
    ++generation_;
}

void SqliteScoreStore::close() {
    {
        std::lock_guard<std::mutex> lock(syncMutex_);
        syncTarget_.reset();
        ++walOpening_;
    }
    sqlite3_finalize(insertSubmission_);
    sqlite3_finalize(upsertBest_);
    insertSubmission_ = upsertBest_ = nullptr;
    sqlite3_close(db_);
    db_ = nullptr;
}

std::string SqliteScoreStore::failure(const char* what) {
    const int code = sqlite3_extended_errcode(db_);
    // Busy is another writer holding the lock, not a fault of this connection.
    if ((code & 0xff) != SQLITE_BUSY && (code & 0xff) != SQLITE_LOCKED) broken_ = true;
    return std::string(what) + ": " + sqlite3_errmsg(db_) + " (SQLite code " + std::to_string(code) + ")";
}

std::string SqliteScoreStore::filesMoved() const { return files_.movedFrom(path_); }

std::string SqliteScoreStore::OpenFiles::movedFrom(const std::string& path) const {
    const auto moved = [](const char* file, const FileIdentity& now) {
        return std::string("the ") + file + (now.exists ? " was replaced" : " was deleted") +
               " while the service had it open";
    };
    const FileIdentity atPath = FileIdentity::of(path);
    if (!(atPath == database)) return moved("database file", atPath);
    // The WAL and shared-memory files only count once they existed: SQLite makes them itself.
    if (wal.exists && !(FileIdentity::of(path + "-wal") == wal))
        return moved("database's WAL file", FileIdentity::of(path + "-wal"));
    if (sharedMemory.exists && !(FileIdentity::of(path + "-shm") == sharedMemory))
        return moved("database's shared-memory file", FileIdentity::of(path + "-shm"));
    return {};
}

bool SqliteScoreStore::rescue(const std::string& why, std::string& error) {
    error = why;
    const bool databaseGone = !FileIdentity::of(path_).exists;
    const bool databaseKept = FileIdentity::of(path_) == files_.database;
    // The WAL or shared memory moved but the database file is still the one at the path: a
    // checkpoint writes every committed page into it.
    if (databaseKept) {
        int logFrames = -1, checkpointed = -1;
        if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &checkpointed) ==
                SQLITE_OK &&
            logFrames == checkpointed) {
            close();
            try {
                open();
            } catch (const std::exception& e) {
                error += "; everything was written into the database file, but reopening it failed: ";
                error += e.what();
                return false;
            }
            error += "; everything was written into the database file, which is open again";
            return true;
        }
    }
    // Otherwise the only full copy is what this connection still holds: copy it out first.
    char pattern[4096];
    std::snprintf(pattern, sizeof pattern, "%s.rescued-XXXXXX", path_.c_str());
    const int fd = ::mkstemp(pattern);
    if (fd < 0) {
        error += "; no copy could be made beside it (" + std::string(std::strerror(errno)) +
                 "), the open one is kept";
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
    // The old WAL and shared memory, if still at the path, belong to the old file: a connection
    // opening the path would apply them to whatever is there now. Their content is in the copy.
    for (const auto& [suffix, identity] : {std::pair{"-wal", files_.wal}, std::pair{"-shm", files_.sharedMemory}})
        if (identity.exists && FileIdentity::of(path_ + suffix) == identity) ::unlink((path_ + suffix).c_str());
    if (databaseGone && !FileIdentity::of(path_).exists && ::rename(copyPath.c_str(), path_.c_str()) == 0)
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
    // After a failed sync the connection's own view of the file cannot be trusted: open it anew.
    if (syncFailed_.exchange(false)) broken_ = true;
    if (db_ && !broken_ && !(writing && readOnly_)) {
        const std::string why = filesMoved();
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

sqlite3_stmt* SqliteScoreStore::prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("database: ") + sqlite3_errmsg(db_));
    return statement;
}

int SqliteScoreStore::integer(const char* sql) {
    sqlite3_stmt* statement = prepare(sql);
    int value = 0;
    if (sqlite3_step(statement) == SQLITE_ROW) value = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

void SqliteScoreStore::migrate() {
    int version = integer("PRAGMA user_version");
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
    sqlite3_stmt* statement = prepare("SELECT address FROM blocked_addresses");
    std::set<std::string> loaded;
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW)
        loaded.insert(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    if (step != SQLITE_DONE) throw std::runtime_error(std::string("database: ") + sqlite3_errmsg(db_));
    std::lock_guard<std::mutex> lock(blockedMutex_);
    blocked_ = std::move(loaded);
}

bool SqliteScoreStore::isBlocked(const std::string& address) {
    std::lock_guard<std::mutex> lock(blockedMutex_);
    return blocked_.count(address) > 0;
}

std::vector<std::string> SqliteScoreStore::blockedAddresses() {
    std::lock_guard<std::mutex> lock(blockedMutex_);
    return {blocked_.begin(), blocked_.end()};
}

template <typename Body> bool SqliteScoreStore::transaction(const char* what, std::string& error, Body body) {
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
    if (ok) {
        ok = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok) error = failure("committing");
    }
    if (!ok) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    const std::string why = filesMoved();
    if (!why.empty()) {
        rescue(why, error);
        return false;
    }
    return syncWal(walOpening_, error);
}

bool SqliteScoreStore::syncWal(std::uint64_t opening, std::string& error) {
    std::shared_ptr<const SyncTarget> target;
    {
        std::lock_guard<std::mutex> lock(syncMutex_);
        if (opening == walOpening_) target = syncTarget_;
    }
    if (!target) {
        error = "the database was opened again before the commit reached the disk";
        return false;
    }
    // Committed, but perhaps into a file no longer at the path; then none is confirmed, and
    // the writer's next check of the files rescues what the connection holds.
    error = target->files.movedFrom(path_);
    if (!error.empty()) return false;
    if (target->wal < 0) return true; // the connection synced at the commit itself
    if (::fdatasync(target->wal) == 0) return true;
    error = std::string("syncing the database's WAL file: ") + std::strerror(errno);
    syncFailed_ = true;
    return false;
}

bool SqliteScoreStore::change(std::initializer_list<const char*> statements, const std::string& value, int& changed,
                              std::string& error) {
    changed = 0;
    // Operator commands are rare: each statement is prepared when it runs, bound like any other.
    return transaction("changing", error, [&](auto fail) {
        for (const char* sql : statements) {
            Statement statement(db_, sql);
            statement.bind(1, value);
            if (statement.parameters() >= 2) statement.bind(2, static_cast<std::int64_t>(std::time(nullptr)));
            if (statement.step() != SQLITE_DONE) return fail();
            changed += sqlite3_changes(db_);
        }
        return true;
    });
}

bool SqliteScoreStore::removeName(const std::string& name, int& removed, std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    int changed = 0;
    if (!change({"DELETE FROM best_scores WHERE name = ?1", "DELETE FROM submissions WHERE name = ?1",
                 "DELETE FROM replays WHERE name = ?1"},
                name, changed, error))
        return false;
    removed = changed;
    return true;
}

bool SqliteScoreStore::block(const std::string& address, bool blocked, std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    int changed = 0;
    const bool ok =
        blocked ? change({"INSERT OR IGNORE INTO blocked_addresses (address, blocked_at) VALUES (?1, ?2)"}, address,
                         changed, error)
                : change({"DELETE FROM blocked_addresses WHERE address = ?1"}, address, changed, error);
    if (!ok) return false;
    std::lock_guard<std::mutex> blockedLock(blockedMutex_);
    if (blocked) blocked_.insert(address);
    else blocked_.erase(address);
    return true;
}

std::unique_ptr<TableReader> SqliteScoreStore::openReader() {
    return std::make_unique<SqliteTableReader>(*this, generation());
}

bool SqliteScoreStore::check(std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    return ready(false, error);
}

namespace {

// Marks the whole batch failed, for why; returns false for writeSubmissions: nothing left to sync.
bool failAll(const std::vector<Submission*>& batch, const std::string& why) {
    for (Submission* submission : batch) {
        submission->stored = false;
        submission->error = why;
    }
    return false;
}

} // namespace

void SqliteScoreStore::addSubmissions(const std::vector<Submission*>& batch) {
    std::uint64_t written = 0;
    if (writeSubmissions(batch, written)) syncSubmissions(batch, written);
}

void SqliteScoreStore::syncSubmissions(const std::vector<Submission*>& batch, std::uint64_t written) {
    std::string error;
    if (!syncWal(written, error)) {
        failAll(batch, error);
        return;
    }
    for (Submission* submission : batch) submission->stored = true;
}

bool SqliteScoreStore::writeSubmissions(const std::vector<Submission*>& batch, std::uint64_t& written) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string error;
    if (!ready(true, error)) return failAll(batch, error);
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return failAll(batch, failure("beginning the write"));
    const sqlite3_int64 now = static_cast<sqlite3_int64>(std::time(nullptr));
    bool ok = true;
    for (Submission* submission : batch) {
        {
            Reset resetInsert(insertSubmission_);
            sqlite3_bind_text(insertSubmission_, 1, submission->name.data(), static_cast<int>(submission->name.size()),
                              SQLITE_STATIC);
            sqlite3_bind_int64(insertSubmission_, 2, submission->score);
            sqlite3_bind_int64(insertSubmission_, 3, now);
            sqlite3_bind_text(insertSubmission_, 4, submission->address.data(),
                              static_cast<int>(submission->address.size()), SQLITE_STATIC);
            ok = sqlite3_step(insertSubmission_) == SQLITE_DONE;
            if (!ok) error = failure("storing the submission");
        }
        if (!ok) break;
        submission->id = sqlite3_last_insert_rowid(db_);
        Reset resetUpsert(upsertBest_);
        sqlite3_bind_text(upsertBest_, 1, submission->name.data(), static_cast<int>(submission->name.size()),
                          SQLITE_STATIC);
        sqlite3_bind_int64(upsertBest_, 2, submission->score);
        sqlite3_bind_int64(upsertBest_, 3, submission->id);
        ok = sqlite3_step(upsertBest_) == SQLITE_DONE;
        if (!ok) {
            error = failure("updating the best scores");
            break;
        }
    }
    // One commit, and at most one sync of the WAL, for the whole batch: that is what makes a
    // burst cheap.
    if (ok) {
        ok = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok) error = failure("committing");
    }
    if (!ok) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return failAll(batch, error);
    }
    // Whether it went into the files at the path is checked with the sync, off this thread.
    written = walOpening_;
    return true;
}

ReplayTaken SqliteScoreStore::addReplay(const ReplayUpload& upload, std::size_t queueLimit, std::int64_t& id,
                                  std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    ReplayTaken taken = ReplayTaken::Failed;
    error.clear();
    const bool committed = transaction("storing the replay", error, [&](auto fail) {
        Statement submitted(db_, "SELECT 1 FROM submissions WHERE name = ?1 AND score = ?2 LIMIT 1");
        submitted.bind(1, upload.name);
        submitted.bind(2, upload.score);
        const int found = submitted.step();
        if (found == SQLITE_DONE) {
            taken = ReplayTaken::NoSubmission;
            return false;
        }
        if (found != SQLITE_ROW) return fail();

        Statement earlier(db_, "SELECT status = 'verified' FROM replays WHERE name = ?1 AND score = ?2 "
                               "ORDER BY status = 'verified' DESC LIMIT 1");
        earlier.bind(1, upload.name);
        earlier.bind(2, upload.score);
        const int step = earlier.step();
        if (step == SQLITE_ROW && earlier.integer(0) != 0) {
            taken = ReplayTaken::AlreadyVerified;
            return false;
        }
        if (step != SQLITE_ROW && step != SQLITE_DONE) return fail();

        Statement waiting(db_, "SELECT count(*) FROM replays WHERE status = 'queued' AND NOT (name = ?1 AND score = ?2)");
        waiting.bind(1, upload.name);
        waiting.bind(2, upload.score);
        if (waiting.step() != SQLITE_ROW) return fail();
        if (static_cast<std::size_t>(waiting.integer(0)) >= queueLimit) {
            taken = ReplayTaken::QueueFull;
            return false;
        }

        // One replay per submission: a second upload replaces what the first left unproved.
        Statement replaced(db_, "DELETE FROM replays WHERE name = ?1 AND score = ?2");
        replaced.bind(1, upload.name);
        replaced.bind(2, upload.score);
        if (replaced.step() != SQLITE_DONE) return fail();

        Statement insert(db_, "INSERT INTO replays (name, score, bytes, address, received_at) VALUES (?1, ?2, ?3, ?4, ?5)");
        insert.bind(1, upload.name);
        insert.bind(2, upload.score);
        insert.bindBlob(3, upload.bytes);
        insert.bind(4, upload.address);
        insert.bind(5, static_cast<std::int64_t>(std::time(nullptr)));
        if (insert.step() != SQLITE_DONE) return fail();
        id = sqlite3_last_insert_rowid(db_);
        return true;
    });
    return committed ? ReplayTaken::Queued : taken;
}

bool SqliteScoreStore::claimReplay(std::int64_t staleAfterSeconds, QueuedReplay& replay, std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    error.clear();
    bool found = false;
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    const bool ok = transaction("claiming a replay", error, [&](auto fail) {
        Statement next(db_, "SELECT id, name, score, bytes FROM replays WHERE status = 'queued' "
                            "AND (claimed_at IS NULL OR claimed_at < ?1) ORDER BY id LIMIT 1");
        next.bind(1, now - staleAfterSeconds);
        const int step = next.step();
        if (step == SQLITE_DONE) return true;
        if (step != SQLITE_ROW) return fail();
        replay.id = next.integer(0);
        replay.name = next.text(1);
        replay.score = next.integer(2);
        replay.bytes = next.text(3);
        Statement claim(db_, "UPDATE replays SET claimed_at = ?2 WHERE id = ?1");
        claim.bind(1, replay.id);
        claim.bind(2, now);
        if (claim.step() != SQLITE_DONE) return fail();
        found = true;
        return true;
    });
    return ok && found;
}

bool SqliteScoreStore::releaseReplay(std::int64_t id, std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    error.clear();
    return transaction("releasing a replay", error, [&](auto fail) {
        Statement release(db_, "UPDATE replays SET claimed_at = NULL WHERE id = ?1");
        release.bind(1, id);
        return release.step() == SQLITE_DONE || fail();
    });
}

bool SqliteScoreStore::finishReplay(std::int64_t id, const ReplayCheck& check, std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    error.clear();
    return transaction("storing the replay's check", error, [&](auto fail) {
        Statement update(db_, "UPDATE replays SET status = ?2, reason = ?3, build = ?4, checked_at = ?5 WHERE id = ?1");
        update.bind(1, id);
        update.bind(2, check.status);
        update.bind(3, check.reason);
        update.bind(4, check.build);
        update.bind(5, static_cast<std::int64_t>(std::time(nullptr)));
        if (update.step() != SQLITE_DONE) return fail();
        if (check.status != ReplayStatus::verified) return true;
        Statement mark(db_, "UPDATE best_scores SET verified = 1 WHERE (name, score) = "
                            "(SELECT name, score FROM replays WHERE id = ?1)");
        mark.bind(1, id);
        return mark.step() == SQLITE_DONE || fail();
    });
}

std::vector<ReplayRecord> SqliteScoreStore::recentReplays(int limit) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<ReplayRecord> records;
    std::string error;
    if (!ready(false, error)) return records;
    Statement recent(db_, "SELECT id, name, score, status, reason, build, length(bytes) FROM replays "
                          "ORDER BY id DESC LIMIT ?1");
    recent.bind(1, static_cast<std::int64_t>(limit));
    while (recent.step() == SQLITE_ROW) {
        ReplayRecord record;
        record.id = recent.integer(0);
        record.name = recent.text(1);
        record.score = recent.integer(2);
        record.status = recent.text(3);
        record.reason = recent.text(4);
        record.build = recent.text(5);
        record.size = recent.integer(6);
        records.push_back(std::move(record));
    }
    return records;
}

} // namespace vc::scored
