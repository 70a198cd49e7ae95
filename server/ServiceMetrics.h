#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace vc::scored {

// Why a submission was not stored, as the operator's counters tell it.
enum class Refusal { BadName, BadScore, BadSignature, Implausible, Blocked, RateLimited, Database };
constexpr std::size_t refusalKinds = static_cast<std::size_t>(Refusal::Database) + 1;

// What operators watch, counted while the service runs and shown in the Prometheus text format
// on the admin interface's /metrics.
class ServiceMetrics {
public:
    // Upper bounds of the latency histogram's buckets, in seconds; +Inf follows.
    static constexpr std::array<double, 12> latencyBuckets{0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                           0.05,   0.1,   0.25,   0.5,   1,    5};

    // route is one of a few words of ours (table, submit, page, other), never the client's text.
    void request(const char* route, int status, double seconds);
    void stored() { stored_.fetch_add(1, std::memory_order_relaxed); }
    void refused(Refusal why);
    void databaseError() { databaseErrors_.fetch_add(1, std::memory_order_relaxed); }

    std::string text() const;

private:
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, int>, std::uint64_t> requests_;
    std::array<std::uint64_t, latencyBuckets.size() + 1> latency_{}; // per bucket, not cumulative
    double latencySum_ = 0;
    std::atomic<std::uint64_t> stored_{0};
    std::array<std::atomic<std::uint64_t>, refusalKinds> refused_{};
    std::atomic<std::uint64_t> databaseErrors_{0};
};

} // namespace vc::scored
