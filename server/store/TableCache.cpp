#include "store/TableCache.h"

#include "scores/ScorePage.h"

#include <exception>
#include <vector>

namespace vc::scored {

TableCache::TableCache(ScoreStore& store, int rows, bool verifiedOnly)
    : store_(store), rows_(rows), verifiedOnly_(verifiedOnly) {}

TableCache::~TableCache() = default;

std::shared_ptr<const TableCache::Replies> TableCache::unchanged() {
    std::shared_ptr<const Seen> seen;
    {
        std::lock_guard<std::mutex> lock(seenMutex_);
        seen = seen_;
    }
    // Looked at after this request came: equal marks mean every commit before it is in the replies.
    TableMark now;
    if (!seen || !seen->watch->look(now) || now != seen->mark) return nullptr;
    return seen->replies;
}

void TableCache::see(std::shared_ptr<const Seen> seen) {
    std::lock_guard<std::mutex> lock(seenMutex_);
    seen_.swap(seen);
}

std::shared_ptr<const TableCache::Replies> TableCache::current(std::string& error) {
    if (auto replies = unchanged()) return replies;
    std::unique_lock<std::mutex> lock(mutex_);
    // The first check to start after this request came; one in flight may have read too early.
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
            see(nullptr);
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
            reader_.reset();
            return false;
        }
    }
    if (!reader_) {
        try {
            reader_ = store_.openReader();
        } catch (const std::exception& e) {
            error = e.what();
            return false;
        }
        versionKnown_ = false;
        replies_.reset();
    }
    // The mark comes before the table is read: a commit between the two is in the replies, and
    // only makes the next request check again.
    auto seen = std::make_shared<Seen>();
    seen->watch = reader_->watch();
    if (seen->watch && !seen->watch->look(seen->mark)) seen->watch.reset();
    std::int64_t version = 0;
    if (!reader_->dataVersion(version, error)) return false;
    if (!(replies_ && versionKnown_ && version == version_)) {
        std::vector<ScoreRow> rows;
        if (!reader_->top(rows_, false, rows, error)) return false;
        auto replies = std::make_shared<Replies>();
        replies->page = scorePage(rows);
        if (verifiedOnly_ && !reader_->top(rows_, true, rows, error)) return false;
        replies->body = tableBody(rows);
        replies_ = std::move(replies);
        version_ = version;
        versionKnown_ = true;
    }
    seen->replies = replies_;
    see(seen->watch ? std::move(seen) : nullptr);
    return true;
}

} // namespace vc::scored
