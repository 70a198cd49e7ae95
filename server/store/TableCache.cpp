#include "store/TableCache.h"

#include "scores/ScorePage.h"

#include <exception>
#include <vector>

namespace vc::scored {

TableCache::TableCache(ScoreStore& store, int rows, bool verifiedOnly)
    : store_(store), rows_(rows), verifiedOnly_(verifiedOnly) {}

TableCache::~TableCache() = default;

std::shared_ptr<const TableCache::Replies> TableCache::current(std::string& error) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The first check to start after this request came; one in flight may have looked too early.
    const std::uint64_t wanted = checksStarted_ + 1;
    const std::uint64_t inFlight = checking_ ? checksStarted_ : 0;
    while (checksFinished_ < wanted) {
        if (checking_) {
            checked_.wait(lock);
            // A failure is never stale: when the database does not answer, a request waits out
            // one check's limit, not two.
            if (inFlight != 0 && checksFinished_ == inFlight && !answer_) break;
            continue;
        }
        checking_ = true;
        const std::uint64_t mine = ++checksStarted_;
        lock.unlock();
        std::string checkError;
        std::shared_ptr<const Replies> answer;
        try {
            if (refresh(checkError)) answer = replies_;
        } catch (const std::exception& e) {
            checkError = e.what();
        }
        if (!answer) {
            // Opened afresh next time: whatever went wrong may have been this connection's.
            reader_.reset();
            replies_.reset();
        }
        lock.lock();
        answer_ = std::move(answer);
        answerError_ = std::move(checkError);
        checksFinished_ = mine;
        checking_ = false;
        checked_.notify_all();
    }
    if (!answer_) error = answerError_;
    return answer_;
}

bool TableCache::refresh(std::string& error) {
    if (reader_) {
        switch (reader_->state(error)) {
        case TableReader::State::Usable:
            break;
        case TableReader::State::Stale:
            reader_.reset();
            break;
        case TableReader::State::Failed:
            return false;
        }
    }
    if (!reader_) {
        reader_ = store_.openReader(); // throws when it cannot
        replies_.reset();
    }
    std::int64_t version = 0;
    if (!reader_->dataVersion(version, error)) return false;
    if (replies_ && version == version_) return true;
    std::vector<ScoreRow> rows;
    if (!reader_->top(rows_, false, rows, error)) return false;
    auto replies = std::make_shared<Replies>();
    replies->page = scorePage(rows);
    if (verifiedOnly_ && !reader_->top(rows_, true, rows, error)) return false;
    replies->body = tableBody(rows);
    replies_ = std::move(replies);
    version_ = version;
    return true;
}

} // namespace vc::scored
