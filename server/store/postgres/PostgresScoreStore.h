#pragma once
#include "store/postgres/PostgresConnectionPool.h"
#include "store/ScoreStore.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vc::scored {

// Identical submissions of another store, to be copied in.
struct ImportedSubmission {
    std::string name;
    std::int64_t score = 0;
    std::int64_t submittedAt = 0;
    std::string address;
    std::int64_t copies = 1;
};

// The score table in a PostgreSQL database that several service instances share. Each name's
// best is kept by the database in one upsert that only ever raises it, so instances storing for
// the same name at once cannot lose the better score. Statements are prepared on every pooled
// connection; a submission is confirmed once its COMMIT has answered.
//
// What other instances store reaches this one's table replies within sharedFreshness; its own
// submissions and operator commands are seen by the next read.
class PostgresScoreStore final : public ScoreStore {
public:
    static constexpr std::size_t connections = 8; // for reads and operator commands
    static constexpr std::chrono::milliseconds sharedFreshness{1000};

    // Connects and brings the schema up to date (one instance at a time); throws
    // std::runtime_error when that fails or the schema is newer than ours.
    explicit PostgresScoreStore(const std::string& connectionString);

    void addSubmissions(const std::vector<Submission*>& batch) override;
    std::unique_ptr<TableReader> openReader() override;
    bool check(std::string& error) override;
    bool removeName(const std::string& name, int& removed, std::string& error) override;
    bool block(const std::string& address, bool blocked, std::string& error) override;
    bool isBlocked(const std::string& address) override;
    bool blockedAddresses(std::vector<std::string>& addresses, std::string& error) override;
    std::string describe() const override { return description_; }
    ReplayTaken addReplay(const ReplayUpload& upload, std::size_t queueLimit, std::int64_t& id,
                          std::string& error) override;
    bool claimReplay(std::int64_t staleAfterSeconds, QueuedReplay& replay, std::string& error) override;
    bool releaseReplay(std::int64_t id, std::string& error) override;
    bool finishReplay(std::int64_t id, const ReplayCheck& check, std::string& error) override;
    bool recentReplays(int limit, std::vector<ReplayRecord>& records, std::string& error) override;

    // Counts this instance's own changes of the table.
    std::int64_t changes() const { return changes_.load(); }
    bool top(int limit, bool verifiedOnly, std::vector<ScoreRow>& rows, std::string& error);

    // Copies submissions (in the order given) and blocked addresses in one transaction, then
    // brings every name's best up to what its submissions hold. Idempotent: what is already
    // here is not added again. added counts the submissions that were.
    bool import(const std::vector<ImportedSubmission>& submissions,
                const std::vector<std::pair<std::string, std::int64_t>>& blocked, std::int64_t& added,
                std::string& error);


private:
    static bool migrate(PostgresConnectionPool::Lease& lease, std::string& error);
    // On the pooled connections unless pool says otherwise; counted as a change once committed.
    bool inTransaction(const std::function<bool(PostgresConnectionPool::Lease&, std::string&)>& work,
                       std::string& error, PostgresConnectionPool* pool = nullptr);

    std::string description_;
    PostgresConnectionPool pool_;
    // The submissions' own connection (they come from one writer thread): a burst of reads
    // holding every pooled connection cannot make a submission wait.
    PostgresConnectionPool writer_;
    std::atomic<std::int64_t> changes_{0};
};

} // namespace vc::scored
