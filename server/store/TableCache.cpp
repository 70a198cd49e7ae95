#include "store/TableCache.h"

#include "scores/ScorePage.h"

#include <exception>
#include <vector>

namespace vc::scored {

TableCache::TableCache(ScoreStore& store, int rows, bool verifiedOnly)
    : store_(store), rows_(rows), verifiedOnly_(verifiedOnly) {}

TableCache::~TableCache() = default;

std::shared_ptr<const TableCache::Replies> TableCache::current(std::string& error) {
    // A free slot, or else the next in turn.
    const std::size_t first = next_++;
    for (std::size_t i = 0; i < slots; ++i) {
        Slot& slot = slots_[(first + i) % slots];
        std::unique_lock<std::mutex> lock(slot.mutex, std::try_to_lock);
        if (!lock) continue;
        if (refresh(slot, error)) return slot.replies;
        return nullptr;
    }
    Slot& slot = slots_[first % slots];
    const std::uint64_t seen = slot.checks;
    std::lock_guard<std::mutex> lock(slot.mutex);
    // A failure is never stale: when the database does not answer, a request waits out one
    // check's limit, not two.
    if (slot.checks != seen && !slot.replies) {
        error = slot.error;
        return nullptr;
    }
    if (refresh(slot, error)) return slot.replies;
    return nullptr;
}

bool TableCache::refresh(Slot& slot, std::string& error) {
    const auto read = [&] {
        if (slot.reader) {
            switch (slot.reader->state(error)) {
            case TableReader::State::Usable:
                break;
            case TableReader::State::Stale:
                slot.reader.reset();
                break;
            case TableReader::State::Failed:
                return false;
            }
        }
        if (!slot.reader) {
            slot.reader = store_.openReader(); // throws when it cannot
            slot.replies.reset();
        }
        std::int64_t version = 0;
        if (!slot.reader->dataVersion(version, error)) return false;
        if (slot.replies && version == slot.version) return true;
        std::vector<ScoreRow> rows;
        if (!slot.reader->top(rows_, false, rows, error)) return false;
        auto replies = std::make_shared<Replies>();
        replies->page = scorePage(rows);
        if (verifiedOnly_ && !slot.reader->top(rows_, true, rows, error)) return false;
        replies->body = tableBody(rows);
        slot.replies = std::move(replies);
        slot.version = version;
        return true;
    };
    bool ok = false;
    try {
        ok = read();
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!ok) {
        // Opened afresh next time: whatever went wrong may have been this connection's.
        slot.reader.reset();
        slot.replies.reset();
        slot.error = error;
    }
    ++slot.checks;
    return ok;
}

} // namespace vc::scored
