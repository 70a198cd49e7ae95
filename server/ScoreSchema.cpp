#include "ScoreSchema.h"

namespace vc::scored {

// Each entry takes the schema from version i to i + 1, on SQLite and on PostgreSQL; append,
// never edit a shipped one. The two texts make the same tables and columns, each in its
// database's words (PostgreSQL's INTEGER is 32 bits, SQLite's holds 64).
const std::vector<SchemaStep>& schemaSteps() {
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
    };
    return steps;
}

int schemaVersion() { return static_cast<int>(schemaSteps().size()); }

} // namespace vc::scored
