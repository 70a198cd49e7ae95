/*
 * Keeps submissions, best scores, replays and blocked addresses in a PostgreSQL database that
 * several instances may share. The constructor brings the schema up to date over a pool of its
 * own, and only later does a connection of pool_ or writer_ open and prepare the statements.
 * Single statements run on a connection leased for each, while changes that belong together go
 * through inTransaction(), which counts the commits for the table readers. What instances could
 * contest is settled in SQL, by conditional upserts, advisory locks and row locks.
 */
#include "store/postgres/PostgresScoreStore.h"

#include "store/ScoreSchema.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

namespace vc::scored {
namespace {

// Held by whichever instance is changing the schema, so two starting at once take turns.
constexpr const char* schemaLock = "SELECT pg_advisory_xact_lock(7305113201)";

// Each new connection of pool_ and writer_ prepares these under their names. The order of $1, $2
// and so on must match the vector its caller passes. No parameter types are given with them, so
// PostgreSQL infers these from the text and the casts.
const struct {
    const char* name;
    const char* sql;
} preparedStatements[] = {
    {"insert_submission",
     "INSERT INTO submissions (name, score, submitted_at, address) VALUES ($1, $2, $3, $4) RETURNING id"},
    // The higher score wins inside the database, whoever commits first; an equal one keeps the
    // earlier submission.
    {"keep_best",
     "INSERT INTO best_scores (name, score, submission_id) VALUES ($1, $2, $3) "
     "ON CONFLICT (name) DO UPDATE SET score = EXCLUDED.score, submission_id = EXCLUDED.submission_id, "
     "verified = FALSE WHERE EXCLUDED.score > best_scores.score"},
    {"top", "SELECT name, score, verified FROM best_scores ORDER BY score DESC, submission_id ASC LIMIT $1"},
    {"top_verified",
     "SELECT name, score, verified FROM best_scores WHERE verified ORDER BY score DESC, submission_id ASC LIMIT $1"},
    {"remove_best", "DELETE FROM best_scores WHERE name = $1"},
    {"remove_submissions", "DELETE FROM submissions WHERE name = $1"},
    {"remove_replays", "DELETE FROM replays WHERE name = $1"},
    // Uploads of one submission take turns across instances, so it keeps one replay.
    {"replay_lock", "SELECT pg_advisory_xact_lock(73051132, hashtext($1))"},
    // What an upload is taken by: its submission, no verified replay of it yet, the queue's
    // length and what its address holds, both without the replay it would replace.
    {"replay_state",
     "SELECT EXISTS (SELECT 1 FROM submissions WHERE name = $1 AND score = $2::bigint), "
     "EXISTS (SELECT 1 FROM replays WHERE name = $1 AND score = $2::bigint AND status = 'verified'), "
     "(SELECT count(*) FROM replays WHERE status = 'queued' AND NOT (name = $1 AND score = $2::bigint)), "
     "(SELECT coalesce(sum(length(bytes)), 0) FROM replays "
     "WHERE address = $3 AND NOT (name = $1 AND score = $2::bigint))"},
    {"replay_replace", "DELETE FROM replays WHERE name = $1 AND score = $2::bigint"},
    {"replay_insert",
     "INSERT INTO replays (name, score, bytes, size, address, received_at) "
     "VALUES ($1, $2::bigint, $3::bytea, length($3::bytea), $4, $5::bigint) RETURNING id"},
    // Skipping the rows another instance holds: each replay is claimed by one worker.
    {"replay_claim",
     "UPDATE replays SET claimed_at = $1::bigint WHERE id = (SELECT id FROM replays WHERE status = 'queued' "
     "AND (claimed_at IS NULL OR claimed_at < $2::bigint) ORDER BY id LIMIT 1 FOR UPDATE SKIP LOCKED) "
     "RETURNING id, name, score, bytes"},
    {"replay_release", "UPDATE replays SET claimed_at = NULL WHERE id = $1::bigint"},
    {"replay_finish",
     "UPDATE replays SET status = $2, reason = $3, build = $4, checked_at = $5::bigint, "
     "bytes = CASE WHEN $2 = 'refused' THEN ''::bytea ELSE bytes END WHERE id = $1::bigint"},
    {"replay_mark",
     "UPDATE best_scores SET verified = TRUE FROM replays "
     "WHERE replays.id = $1::bigint AND best_scores.name = replays.name AND best_scores.score = replays.score"},
    {"replay_recent",
     "SELECT id, name, score, status, reason, build, size FROM replays ORDER BY id DESC LIMIT $1"},
    {"block", "INSERT INTO blocked_addresses (address, blocked_at) VALUES ($1, $2) ON CONFLICT DO NOTHING"},
    {"unblock", "DELETE FROM blocked_addresses WHERE address = $1"},
    {"blocked", "SELECT address FROM blocked_addresses ORDER BY address"},
    {"is_blocked", "SELECT 1 FROM blocked_addresses WHERE address = $1"},
    {"ping", "SELECT 1"},
    // A copied submission goes in as many times as the source has it, less those already here:
    // copying the same file again adds nothing, and a copy cut short is finished by the next.
    {"import_submission",
     "INSERT INTO submissions (name, score, submitted_at, address) "
     "SELECT $1::text, $2::bigint, $3::bigint, $4::text FROM generate_series(1, $5::bigint - "
     "(SELECT count(*) FROM submissions WHERE name = $1::text AND score = $2::bigint AND submitted_at = $3::bigint "
     "AND address = $4::text))"},
    {"import_best",
     "INSERT INTO best_scores (name, score, submission_id) "
     "SELECT DISTINCT ON (name) name, score, id FROM submissions ORDER BY name, score DESC, id ASC "
     "ON CONFLICT (name) DO UPDATE SET score = EXCLUDED.score, submission_id = EXCLUDED.submission_id "
     "WHERE EXCLUDED.score > best_scores.score"},
};

// The first failure makes connect() close the connection, so none is handed out with only part of
// the statements.
bool prepareAll(pg_conn* connection, std::string& error) {
    for (const auto& s : preparedStatements) {
        PgResult result(PQprepare(connection, s.name, s.sql, 0, nullptr), PQclear);
        if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
            error = std::string("preparing ") + s.name + ": " + PQerrorMessage(connection);
            while (!error.empty() && error.back() == '\n') error.pop_back();
            return false;
        }
    }
    return true;
}

// PQcmdTuples gives the count as text, "3" after a DELETE of three rows, and an empty string for a
// command without a count, which becomes 0.
std::int64_t changedRows(const PgResult& result) { return std::atoll(PQcmdTuples(result.get())); }

// An SQL NULL reads as an empty string here and as 0 in number(); where the difference matters,
// ask PQgetisnull first, as migrate() does.
std::string text(const PgResult& result, int row, int column) { return PQgetvalue(result.get(), row, column); }
std::int64_t number(const PgResult& result, int row, int column) {
    return std::atoll(PQgetvalue(result.get(), row, column));
}

std::string now() { return std::to_string(static_cast<long long>(std::time(nullptr))); }

// Our own TableReader: this instance's changes show at once, the others' after a fresh read,
// once the reader is older than sharedFreshness.
class PostgresTableReader final : public TableReader {
public:
    explicit PostgresTableReader(PostgresScoreStore& store) : store_(store), opened_(std::chrono::steady_clock::now()) {}

    // A reader goes stale by age alone. TableCache then opens another and drops its rendered
    // replies, and the read that follows brings in what other instances have committed.
    State state(std::string&) override {
        const bool fresh = std::chrono::steady_clock::now() - opened_ < PostgresScoreStore::sharedFreshness;
        return fresh ? State::Usable : State::Stale;
    }
    // Any transaction of this instance changes the number, a blocked address too; that costs one
    // needless read of the table. The database is not asked, so one that is away shows only when
    // top() runs.
    bool dataVersion(std::int64_t& version, std::string&) override {
        version = store_.changes();
        return true;
    }
    bool top(int limit, bool verifiedOnly, std::vector<ScoreRow>& rows, std::string& error) override {
        return store_.top(limit, verifiedOnly, rows, error);
    }

private:
    PostgresScoreStore& store_;
    const std::chrono::steady_clock::time_point opened_;
};

} // namespace

// Neither pool connects yet: the first lease does, once migrate() has made the tables that the
// statements name. writer_ has a single connection, so storing submissions does not compete with
// requests for those of pool_.
PostgresScoreStore::PostgresScoreStore(const std::string& connectionString)
    : pool_(connectionString, connections, prepareAll), writer_(connectionString, 1, prepareAll) {
    std::string error;
    // A connection without the prepared statements: their tables may not exist yet.
    PostgresConnectionPool schemaPool(connectionString, 1, nullptr);
    // Declared after schemaPool, so it is destroyed first and gives its connection back while the
    // pool still exists.
    PostgresConnectionPool::Lease lease = schemaPool.lease(error);
    if (!lease) throw std::runtime_error("PostgreSQL: " + error);
    description_ = lease.describe();
    if (!migrate(lease, error)) throw std::runtime_error(description_ + ": " + error);
}

// Applies the missing steps and records the new version in one transaction, so a failure on the
// way leaves the old schema with its old number. The early returns need no ROLLBACK: a failed
// command marks the lease broken, and closing its connection undoes the transaction.
bool PostgresScoreStore::migrate(PostgresConnectionPool::Lease& lease, std::string& error) {
    if (!lease.command("BEGIN", error) || !lease.command(schemaLock, error) ||
        !lease.command("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)", error))
        return false;
    // Asked only once the lock is held: an instance that had to wait then sees the version the
    // other committed, at PostgreSQL's default isolation, and repeats no step.
    PgResult current = lease.command("SELECT max(version) FROM schema_version", error);
    if (!current) return false;
    // max() of an empty table is one row holding NULL, which stands for a new database at version
    // 0.
    const int version = PQgetisnull(current.get(), 0, 0) ? 0 : static_cast<int>(number(current, 0, 0));
    if (version > schemaVersion()) {
        error = "database schema version " + std::to_string(version) + " is newer than this service (" +
                std::to_string(schemaVersion()) + ")";
        // Nothing has failed in the database here, so the lease is not broken and the transaction
        // must be ended by hand.
        lease.command("ROLLBACK", error);
        return false;
    }
    // A database at version 3 with schemaVersion() 5 gets the steps at index 3 and 4.
    for (int step = version; step < schemaVersion(); ++step)
        if (!lease.command(schemaSteps()[static_cast<std::size_t>(step)].postgresql, error)) return false;
    // The version is our own integer, as in the SQLite store's PRAGMA.
    const std::string record = "DELETE FROM schema_version; INSERT INTO schema_version VALUES (" +
                               std::to_string(schemaVersion()) + ")";
    // The DELETE and the INSERT travel as one command, and leave a single row however often the
    // schema moves on.
    return lease.command(record.c_str(), error) && lease.command("COMMIT", error);
}

// Runs work between BEGIN and COMMIT on one connection, from pool_ unless another pool is given.
// When work returns false the COMMIT is skipped, so it must do so after any failed statement, or
// once it has ended the transaction itself, as addReplay() does. work has to use the lease it is
// handed: a statement sent through pool_ would run outside the transaction.
bool PostgresScoreStore::inTransaction(
    const std::function<bool(PostgresConnectionPool::Lease&, std::string&)>& work, std::string& error,
    PostgresConnectionPool* pool) {
    PostgresConnectionPool::Lease lease = (pool ? *pool : pool_).lease(error);
    if (!lease || !lease.command("BEGIN", error)) return false;
    // A failed statement drops the connection, which rolls the transaction back with it.
    if (!work(lease, error)) return false;
    PgResult committed = lease.command("COMMIT", error);
    if (!committed) return false;
    // A transaction that failed on the way would answer its COMMIT with ROLLBACK.
    if (std::string(PQcmdStatus(committed.get())) != "COMMIT") {
        error = std::string("committing: the database answered ") + PQcmdStatus(committed.get());
        return false;
    }
    // Counted only after the commit, so a reader that sees the new number also finds the change in
    // the table.
    ++changes_;
    return true;
}

// Works in two passes within one transaction: the first inserts the submissions in the order they
// came and learns their ids, the second offers each to best_scores, which refers to the id.
void PostgresScoreStore::addSubmissions(const std::vector<Submission*>& batch) {
    const std::string time = now();
    // Table rows are locked in the order of their names, the same in every instance, so two
    // instances' batches never wait for each other in a circle. A stable order keeps a name's
    // submissions in theirs: an equal later score does not replace the earlier.
    std::vector<Submission*> byName(batch);
    // std::string compares by bytes, not by locale, so instances on differently set up machines
    // still sort alike.
    std::stable_sort(byName.begin(), byName.end(),
                     [](const Submission* a, const Submission* b) { return a->name < b->name; });
    std::string error;
    const auto store = [&](PostgresConnectionPool::Lease& lease, std::string& why) {
        for (Submission* s : batch) {
            PgResult inserted =
                lease.prepared("insert_submission", {s->name, std::to_string(s->score), time, s->address}, why);
            if (!inserted) return false;
            // Set before the commit, so the id means something only if stored turns true
            // afterwards.
            s->id = number(inserted, 0, 0);
        }
        // The database compares: with 500 in the table, another 500 changes nothing, while 501
        // takes the row and clears its verified mark. A statement that changes no row still counts
        // as a success.
        for (const Submission* s : byName)
            if (!lease.prepared("keep_best", {s->name, std::to_string(s->score), std::to_string(s->id)}, why))
                return false;
        return true;
    };
    const bool ok = inTransaction(store, error, &writer_);
    // The outcome is shared: one submission the database rejects fails the whole batch, and each
    // carries the same error.
    for (Submission* submission : batch) {
        submission->stored = ok;
        if (!ok) submission->error = error;
    }
}

bool PostgresScoreStore::top(int limit, bool verifiedOnly, std::vector<ScoreRow>& rows, std::string& error) {
    rows.clear();
    PgResult result = pool_.prepared(verifiedOnly ? "top_verified" : "top", {std::to_string(limit)}, error);
    if (!result) return false;
    const int count = PQntuples(result.get());
    rows.reserve(static_cast<std::size_t>(count));
    // Booleans arrive as the text "t" or "f".
    for (int r = 0; r < count; ++r)
        rows.push_back({text(result, r, 0), number(result, r, 1), text(result, r, 2) == "t"});
    return true;
}

// Opening a reader touches no database. It keeps a reference to this store, which must outlive it.
std::unique_ptr<TableReader> PostgresScoreStore::openReader() { return std::make_unique<PostgresTableReader>(*this); }

// When the leased connection turns out to be dead, the failed ping drops it, so a later check can
// connect anew.
bool PostgresScoreStore::check(std::string& error) {
    return static_cast<bool>(pool_.prepared("ping", {}, error));
}

// One transaction covers the three tables, so a name cannot lose its table row and keep its
// submissions. One table row, four submissions and two replays make removed 7; an unknown name
// gives 0 and still succeeds. removed is left alone when the commit fails.
bool PostgresScoreStore::removeName(const std::string& name, int& removed, std::string& error) {
    std::int64_t rows = 0;
    const bool ok = inTransaction(
        [&](PostgresConnectionPool::Lease& lease, std::string& why) {
            for (const char* statement : {"remove_best", "remove_submissions", "remove_replays"}) {
                PgResult result = lease.prepared(statement, {name}, why);
                if (!result) return false;
                rows += changedRows(result);
            }
            return true;
        },
        error);
    if (ok) removed = static_cast<int>(rows);
    return ok;
}

// Repeating either command does no harm: a block that conflicts with a listed address is skipped,
// which keeps the earlier blocked_at, and an unblock of an unlisted address deletes nothing.
bool PostgresScoreStore::block(const std::string& address, bool blocked, std::string& error) {
    const bool ok = inTransaction(
        [&](PostgresConnectionPool::Lease& lease, std::string& why) {
            return blocked ? static_cast<bool>(lease.prepared("block", {address, now()}, why))
                           : static_cast<bool>(lease.prepared("unblock", {address}, why));
        },
        error);
    return ok;
}

// Copies submissions and blocked addresses in one transaction. With copies 3 and one such row
// here, generate_series(1, 2) adds two; with three here it is generate_series(1, 0) and adds none.
// Equal submissions must therefore come as one entry with their count: two entries of one copy
// each would add a single row. added counts new submissions, not blocks or table rows.
bool PostgresScoreStore::import(const std::vector<ImportedSubmission>& submissions,
                                const std::vector<std::pair<std::string, std::int64_t>>& blocked,
                                std::int64_t& added, std::string& error) {
    std::int64_t rows = 0;
    const bool ok = inTransaction(
        [&](PostgresConnectionPool::Lease& lease, std::string& why) {
            // Two copies run at once take turns, so that neither counts the other's rows.
            if (!lease.command(schemaLock, why)) return false;
            for (const ImportedSubmission& s : submissions) {
                PgResult result = lease.prepared("import_submission",
                                                 {s.name, std::to_string(s.score), std::to_string(s.submittedAt),
                                                  s.address, std::to_string(s.copies)},
                                                 why);
                if (!result) return false;
                rows += changedRows(result);
            }
            for (const auto& [address, since] : blocked)
                if (!lease.prepared("block", {address, std::to_string(since)}, why)) return false;
            // Comes last, since it picks each name's best from all submissions, those just added
            // included: the highest score, and the lowest id among equals. A table row with the
            // same or a higher score stays.
            return static_cast<bool>(lease.prepared("import_best", {}, why));
        },
        error);
    if (ok) added = rows;
    return ok;
}

// Asked of the database each time, so a block by any instance's operator holds at once. When
// the database cannot be read the address counts as not blocked: its submission then fails on
// the database itself.
bool PostgresScoreStore::isBlocked(const std::string& address) {
    std::string error;
    PgResult result = pool_.prepared("is_blocked", {address}, error);
    return result && PQntuples(result.get()) > 0;
}

// The list is emptied first, so after a failure it is empty too, and only the return value tells
// that from no blocked address.
bool PostgresScoreStore::blockedAddresses(std::vector<std::string>& addresses, std::string& error) {
    addresses.clear();
    PgResult result = pool_.prepared("blocked", {}, error);
    if (!result) return false;
    for (int r = 0; r < PQntuples(result.get()); ++r) addresses.push_back(text(result, r, 0));
    return true;
}

// Judges and stores the upload in one transaction. taken begins as Failed and only refuse()
// changes it, which lets the end tell a refusal by the rules from a database failure, as
// inTransaction() returns false for both.
ReplayTaken PostgresScoreStore::addReplay(const ReplayUpload& upload, std::size_t queueLimit, std::int64_t& id,
                                          std::string& error) {
    ReplayTaken taken = ReplayTaken::Failed;
    error.clear();
    const std::string score = std::to_string(upload.score);
    const bool ok = inTransaction(
        [&](PostgresConnectionPool::Lease& lease, std::string& why) {
            // A refusal of our own ends the transaction here, so the connection goes back clean.
            const auto refuse = [&](ReplayTaken why_not) {
                taken = why_not;
                std::string ignored;
                lease.command("ROLLBACK", ignored);
                return false;
            };
            // Taken before the state is read and held until the transaction ends, so a second
            // upload under this name sees what the first one stored. The key is a hash: two names
            // that share it merely wait for each other.
            if (!lease.prepared("replay_lock", {upload.name}, why)) return false;
            PgResult state = lease.prepared("replay_state", {upload.name, score, upload.address}, why);
            if (!state) return false;
            // The order of the tests decides the answer when several apply: an upload without a
            // submission gets NoSubmission even while the queue is full.
            if (text(state, 0, 0) != "t") return refuse(ReplayTaken::NoSubmission);
            if (text(state, 0, 1) == "t") return refuse(ReplayTaken::AlreadyVerified);
            // With queueLimit 10, nine others waiting let this one in and ten do not.
            if (static_cast<std::size_t>(number(state, 0, 2)) >= queueLimit) return refuse(ReplayTaken::QueueFull);
            // Reaching the limit exactly is allowed. It is 67108864 bytes, so an address that
            // holds 67000000 may add 108864 but not 108865.
            if (number(state, 0, 3) + static_cast<std::int64_t>(upload.bytes.size()) > replayBytesPerAddress)
                return refuse(ReplayTaken::AddressFull);
            // A worker may still be checking the replay deleted here. Its finishReplay() then
            // finds no row of that id, so the old result marks nothing.
            if (!lease.prepared("replay_replace", {upload.name, score}, why)) return false;
            // The 2 is the index of upload.bytes, sent raw; as text it would end at its first zero
            // byte.
            PgResult inserted =
                lease.prepared("replay_insert", {upload.name, score, upload.bytes, upload.address, now()}, why, 2);
            if (!inserted) return false;
            id = number(inserted, 0, 0);
            return true;
        },
        error);
    if (ok) return ReplayTaken::Queued;
    // A refusal is an answer, not an error, so error keeps its text for Failed alone.
    if (taken != ReplayTaken::Failed) error.clear();
    return taken;
}

// False with an empty error means that none waits, false with a text that the database failed. At
// time 10000 with staleAfterSeconds 600, claims made before 9400 are open again, so a check that
// takes longer may be handed to a second worker. A claimed replay keeps the status queued, and so
// still counts towards queueLimit.
bool PostgresScoreStore::claimReplay(std::int64_t staleAfterSeconds, QueuedReplay& replay, std::string& error) {
    error.clear();
    const std::int64_t time = static_cast<std::int64_t>(std::time(nullptr));
    PgResult claimed =
        pool_.prepared("replay_claim", {std::to_string(time), std::to_string(time - staleAfterSeconds)}, error);
    if (!claimed || PQntuples(claimed.get()) == 0) return false;
    replay.id = number(claimed, 0, 0);
    replay.name = text(claimed, 0, 1);
    replay.score = number(claimed, 0, 2);
    std::size_t length = 0;
    // A text result holds the bytes in escaped form. PQunescapeBytea decodes them into memory of
    // its own, which PQfreemem must free, and gives the length, as the bytes may contain zeros.
    unsigned char* bytes =
        PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(claimed.get(), 0, 3)), &length);
    if (bytes) replay.bytes.assign(reinterpret_cast<const char*>(bytes), length);
    PQfreemem(bytes);
    return true;
}

// With claimed_at cleared, the next claim may take the replay at once instead of waiting for it to
// go stale. An id that is gone changes no row and still returns true.
bool PostgresScoreStore::releaseReplay(std::int64_t id, std::string& error) {
    return static_cast<bool>(pool_.prepared("replay_release", {std::to_string(id)}, error));
}

// Stores the result and the mark together. replay_mark compares name and score through the
// replay's row: if the name's best rose from 500 to 700 in the meantime, a verified replay of 500
// marks nothing, and that is no failure. Emptying a refused replay's bytes also lowers the sum
// that addReplay() holds against its address.
bool PostgresScoreStore::finishReplay(std::int64_t id, const ReplayCheck& check, std::string& error) {
    return inTransaction(
        [&](PostgresConnectionPool::Lease& lease, std::string& why) {
            if (!lease.prepared("replay_finish", {std::to_string(id), check.status, check.reason, check.build, now()},
                                why))
                return false;
            return check.status != ReplayStatus::verified ||
                   static_cast<bool>(lease.prepared("replay_mark", {std::to_string(id)}, why));
        },
        error);
}

bool PostgresScoreStore::recentReplays(int limit, std::vector<ReplayRecord>& records, std::string& error) {
    records.clear();
    PgResult result = pool_.prepared("replay_recent", {std::to_string(limit)}, error);
    if (!result) return false;
    // The values fill ReplayRecord by position, so the columns of replay_recent and the fields of
    // the struct must keep the same order.
    for (int r = 0; r < PQntuples(result.get()); ++r)
        records.push_back({number(result, r, 0), text(result, r, 1), number(result, r, 2), text(result, r, 3),
                           text(result, r, 4), text(result, r, 5), number(result, r, 6)});
    return true;
}

} // namespace vc::scored
