#include "scores/RateLimiter.h"

#include <algorithm>

namespace vc::scored {

void RateLimiter::refill(Bucket& bucket, Clock::time_point now) const {
    const double minutes = std::chrono::duration<double, std::ratio<60>>(now - bucket.last).count();
    if (minutes > 0) {
        bucket.tokens += minutes * perMinute_;
        if (bucket.tokens > burst_) bucket.tokens = burst_;
        bucket.last = now;
    }
}

bool RateLimiter::take(const std::string& address, Clock::time_point now) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (buckets_.size() > pruneAt_) {
        // A full bucket carries nothing a new one would not; forget those. The next sweep waits
        // until the table has doubled, so many live addresses do not cost a sweep per request.
        ++sweeps_;
        for (auto it = buckets_.begin(); it != buckets_.end();) {
            refill(it->second, now);
            it = it->second.tokens >= burst_ ? buckets_.erase(it) : std::next(it);
        }
        pruneAt_ = std::max(pruneAbove, 2 * buckets_.size());
    }
    auto [it, added] = buckets_.try_emplace(address, Bucket{burst_, now});
    Bucket& bucket = it->second;
    if (!added) refill(bucket, now);
    if (bucket.tokens < 1.0) return false;
    bucket.tokens -= 1.0;
    return true;
}

} // namespace vc::scored
