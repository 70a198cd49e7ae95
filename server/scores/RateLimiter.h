#pragma once
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace vc::scored {

// A token bucket per client address: `burst` submissions at once, refilled by `perMinute`.
class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    RateLimiter(double burst, double perMinute) : burst_(burst), perMinute_(perMinute) {}

    // Takes one token for address; false when its bucket is empty.
    bool take(const std::string& address, Clock::time_point now = Clock::now());
    // How often the table of addresses has been swept for full buckets: a sweep reads every
    // address, so it must stay rare however many addresses are live.
    std::size_t sweeps() const { return sweeps_; }

private:
    struct Bucket {
        double tokens;
        Clock::time_point last;
    };
    void refill(Bucket& bucket, Clock::time_point now) const;

    static constexpr std::size_t pruneAbove = 10000; // addresses remembered before full buckets are dropped
    std::size_t pruneAt_ = pruneAbove;
    std::size_t sweeps_ = 0;

    double burst_;
    double perMinute_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

} // namespace vc::scored
