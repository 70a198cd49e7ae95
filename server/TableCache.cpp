/*
 * Serves rendered replies from a pool of slots, each pairing a reader with the version and replies
 * it last produced. A call to current() takes a slot, lets refresh() render again only if the
 * version moved, and returns the slot even after a failure. The mutex guards just the list, so
 * database reads run side by side and the pool grows to the largest number of simultaneous
 * callers.
 */
#include "TableCache.h"

#include "ScorePage.h"

#include <exception>

namespace vc::scored {

TableCache::TableCache(ScoreStore& store, int rows, bool verifiedOnly)
    : store_(store), rows_(rows), verifiedOnly_(verifiedOnly) {}

TableCache::~TableCache() = default;

std::unique_ptr<TableCache::Slot> TableCache::take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (idle_.empty()) return std::make_unique<Slot>();
    std::unique_ptr<Slot> slot = std::move(idle_.back());
    idle_.pop_back();
    return slot;
}

void TableCache::give(std::unique_ptr<Slot> slot) {
    std::lock_guard<std::mutex> lock(mutex_);
    idle_.push_back(std::move(slot));
}

std::shared_ptr<const TableCache::Replies> TableCache::current(std::string& error) {
    std::unique_ptr<Slot> slot = take();
    const bool ok = refresh(*slot, error);
    // Copied before give(): once the slot is back, another thread may replace its replies, while
    // this pointer keeps the old ones alive.
    std::shared_ptr<const Replies> replies = ok ? slot->replies : nullptr;
    if (!ok) {
        // Opened afresh next time: whatever went wrong may have been this connection's.
        slot->reader.reset();
        slot->replies.reset();
    }
    give(std::move(slot));
    return replies;
}

bool TableCache::refresh(Slot& slot, std::string& error) {
    if (slot.reader) {
        switch (slot.reader->state(error)) {
        case TableReader::State::Usable:
            break;
        case TableReader::State::Stale:
            slot.reader.reset();
            break;
        case TableReader::State::Failed:
            slot.reader.reset();
            return false;
        }
    }
    if (!slot.reader) {
        try {
            slot.reader = store_.openReader();
        } catch (const std::exception& e) {
            error = e.what();
            return false;
        }
        // A version is comparable only within one reader, so a new reader starts without one and
        // must render.
        slot.versionKnown = false;
        slot.replies.reset();
    }
    // Read before the rows: a commit in between costs one extra render, whereas the reverse order
    // could file old rows under the new version.
    std::int64_t version = 0;
    if (!slot.reader->dataVersion(version, error)) return false;
    if (slot.replies && slot.versionKnown && version == slot.version) return true;
    std::vector<ScoreRow> rows;
    if (!slot.reader->top(rows_, false, rows, error)) return false;
    auto replies = std::make_shared<Replies>();
    replies->page = scorePage(rows);
    // Reuses rows, so the page has to be rendered first.
    if (verifiedOnly_ && !slot.reader->top(rows_, true, rows, error)) return false;
    replies->body = tableBody(rows);
    slot.replies = std::move(replies);
    slot.version = version;
    slot.versionKnown = true;
    return true;
}

} // namespace vc::scored
