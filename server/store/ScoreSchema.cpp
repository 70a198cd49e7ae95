#include "store/ScoreSchema.h"

#include "store/ScoreStore.h"

#include <string>

namespace vc::scored {
namespace {

// Version 4 of an SQLite file flagged the rows the table shows (leads = 1), kept right by
// triggers, and read them through a partial index of those alone. Both stores also got an index
// of the verified rows, which the verified-only table otherwise finds by walking down the ranks.
// Version 5 takes the flags and triggers out again (they missed an operator's INSERT OR REPLACE)
// for the plain ranking index of version 1.
std::string sqliteLeadingRows() {
    const std::string rows = std::to_string(tableSize);
    const std::string fill = "UPDATE best_scores SET leads = 1 WHERE leads = 0 AND rowid IN (SELECT rowid FROM "
                             "best_scores ORDER BY score DESC, submission_id ASC LIMIT " + rows + ");";
    // Above the lowest leader, or every other row leads: the table is not full. The rows after
    // the last one not leading are few, at most a table's.
    const std::string ranksIn =
        "((NEW.score, -NEW.submission_id) > (SELECT score, -submission_id FROM best_scores WHERE leads = 1 "
        "ORDER BY score ASC, submission_id DESC LIMIT 1) OR NOT EXISTS (SELECT 1 FROM best_scores WHERE leads = 0 "
        "AND rowid <> NEW.rowid ORDER BY rowid DESC))";
    const std::string join = "BEGIN UPDATE best_scores SET leads = 1 WHERE rowid = NEW.rowid; UPDATE best_scores SET "
                             "leads = 0 WHERE leads = 1 AND rowid NOT IN (SELECT rowid FROM best_scores WHERE leads = "
                             "1 ORDER BY score DESC, submission_id ASC LIMIT " + rows + "); END;";
    return "ALTER TABLE best_scores ADD COLUMN leads INTEGER NOT NULL DEFAULT 0;" + fill +
           "DROP INDEX best_scores_rank;"
           "CREATE INDEX best_scores_leaders ON best_scores (score DESC, submission_id ASC) WHERE leads = 1;"
           "CREATE INDEX best_scores_verified ON best_scores (score DESC, submission_id ASC) WHERE verified = 1;"
           "CREATE TRIGGER best_scores_new_leader AFTER INSERT ON best_scores WHEN " + ranksIn + join +
           "CREATE TRIGGER best_scores_risen_leader AFTER UPDATE OF score, submission_id ON best_scores "
           "WHEN NEW.leads = 0 AND " + ranksIn + join +
           "CREATE TRIGGER best_scores_fallen_leader AFTER UPDATE OF score, submission_id ON best_scores "
           "WHEN NEW.leads = 1 AND (NEW.score, -NEW.submission_id) < (OLD.score, -OLD.submission_id) "
           "BEGIN UPDATE best_scores SET leads = 0 WHERE rowid = NEW.rowid; " + fill + " END;"
           "CREATE TRIGGER best_scores_gone_leader AFTER DELETE ON best_scores WHEN OLD.leads = 1 BEGIN " + fill +
           " END;";
}

} // namespace

// Each entry takes the schema from version i to i + 1, on SQLite and on PostgreSQL; append,
// never edit a shipped one. The two texts make the same tables and columns, each in its
// database's words (PostgreSQL's INTEGER is 32 bits, SQLite's holds 64), but for SQLite's flags
// of the leading rows in version 4, gone in version 5.
const std::vector<SchemaStep>& schemaSteps() {
    static const std::string leadingRows = sqliteLeadingRows();
    static const std::vector<SchemaStep> steps = {
        {R"sql(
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
         R"sql(
    CREATE TABLE submissions (
        id           BIGSERIAL PRIMARY KEY,
        name         TEXT   NOT NULL,
        score        BIGINT NOT NULL,
        submitted_at BIGINT NOT NULL
    );
    CREATE TABLE best_scores (
        name          TEXT   PRIMARY KEY,
        score         BIGINT NOT NULL,
        submission_id BIGINT NOT NULL REFERENCES submissions(id)
    );
    CREATE INDEX best_scores_rank ON best_scores (score DESC, submission_id ASC);
    )sql"},
    // Where each submission came from, and the addresses an operator has blocked.
        {R"sql(
    ALTER TABLE submissions ADD COLUMN address TEXT NOT NULL DEFAULT '';
    CREATE INDEX submissions_by_name ON submissions (name);
    CREATE TABLE blocked_addresses (
        address    TEXT    PRIMARY KEY,
        blocked_at INTEGER NOT NULL
    );
    )sql",
         R"sql(
    ALTER TABLE submissions ADD COLUMN address TEXT NOT NULL DEFAULT '';
    CREATE INDEX submissions_by_name ON submissions (name);
    CREATE TABLE blocked_addresses (
        address    TEXT   PRIMARY KEY,
        blocked_at BIGINT NOT NULL
    );
    )sql"},
    // Uploaded replays with what their check found, and the table rows a replay has proved.
        {R"sql(
    ALTER TABLE best_scores ADD COLUMN verified INTEGER NOT NULL DEFAULT 0;
    CREATE TABLE replays (
        id          INTEGER PRIMARY KEY,
        name        TEXT    NOT NULL,
        score       INTEGER NOT NULL,
        bytes       BLOB    NOT NULL,
        address     TEXT    NOT NULL,
        received_at INTEGER NOT NULL,
        status      TEXT    NOT NULL DEFAULT 'queued',
        reason      TEXT    NOT NULL DEFAULT '',
        build       TEXT    NOT NULL DEFAULT '',
        claimed_at  INTEGER,
        checked_at  INTEGER
    );
    CREATE INDEX replays_by_status ON replays (status, id);
    CREATE INDEX replays_by_submission ON replays (name, score);
    )sql",
         R"sql(
    ALTER TABLE best_scores ADD COLUMN verified BOOLEAN NOT NULL DEFAULT FALSE;
    CREATE TABLE replays (
        id          BIGSERIAL PRIMARY KEY,
        name        TEXT    NOT NULL,
        score       BIGINT  NOT NULL,
        bytes       BYTEA   NOT NULL,
        address     TEXT    NOT NULL,
        received_at BIGINT  NOT NULL,
        status      TEXT    NOT NULL DEFAULT 'queued',
        reason      TEXT    NOT NULL DEFAULT '',
        build       TEXT    NOT NULL DEFAULT '',
        claimed_at  BIGINT,
        checked_at  BIGINT
    );
    CREATE INDEX replays_by_status ON replays (status, id);
    CREATE INDEX replays_by_submission ON replays (name, score);
    )sql"},
    // The table read from a small index: see sqliteLeadingRows.
        {leadingRows.c_str(),
         "CREATE INDEX best_scores_verified ON best_scores (score DESC, submission_id ASC) WHERE verified;"},
    // The ranking index again in place of the flags. A refused replay keeps its verdict and its
    // size as uploaded, not its bytes; the bytes one address stores are summed by address.
        {R"sql(
    DROP TRIGGER best_scores_new_leader;
    DROP TRIGGER best_scores_risen_leader;
    DROP TRIGGER best_scores_fallen_leader;
    DROP TRIGGER best_scores_gone_leader;
    DROP INDEX best_scores_leaders;
    ALTER TABLE best_scores DROP COLUMN leads;
    CREATE INDEX best_scores_rank ON best_scores (score DESC, submission_id ASC);
    ALTER TABLE replays ADD COLUMN size INTEGER NOT NULL DEFAULT 0;
    UPDATE replays SET size = length(bytes);
    UPDATE replays SET bytes = x'' WHERE status = 'refused';
    CREATE INDEX replays_by_address ON replays (address);
    )sql",
         R"sql(
    ALTER TABLE replays ADD COLUMN size BIGINT NOT NULL DEFAULT 0;
    UPDATE replays SET size = length(bytes);
    UPDATE replays SET bytes = '' WHERE status = 'refused';
    CREATE INDEX replays_by_address ON replays (address);
    )sql"},
    // Removing a name deletes its submissions, and each one deleted is looked up among the
    // table's references: without an index on them, a walk over the whole table every time.
        {"CREATE INDEX best_scores_by_submission ON best_scores (submission_id);",
         "CREATE INDEX best_scores_by_submission ON best_scores (submission_id);"},
    };
    return steps;
}

int schemaVersion() { return static_cast<int>(schemaSteps().size()); }

} // namespace vc::scored
