#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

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

    // The routes requests are counted by, and the statuses the service answers with.
    enum class Route { Table, Submit, Page, Upload, Other };
    static constexpr std::size_t routeKinds = static_cast<std::size_t>(Route::Other) + 1;
    static constexpr std::array<int, 12> statuses{200, 202, 400, 403, 404, 405, 409, 413, 414, 429, 500, 503};

    void request(Route route, int status, double seconds);
    void stored() { stored_.fetch_add(1, std::memory_order_relaxed); }
    void refused(Refusal why);
    void databaseError() { databaseErrors_.fetch_add(1, std::memory_order_relaxed); }
    // A replay's check was stored with this ReplayStatus word.
    void replayChecked(const std::string& status);

    std::string text() const;

private:
    // Counted without a lock: every request thread adds to them. The last status column is for
    // any other status.
    using Counter = std::atomic<std::uint64_t>;
    std::array<std::array<Counter, statuses.size() + 1>, routeKinds> requests_{};
    std::array<Counter, latencyBuckets.size() + 1> latency_{}; // per bucket, not cumulative
    Counter latencyNanoseconds_{0};
    std::atomic<std::uint64_t> stored_{0};
    std::array<std::atomic<std::uint64_t>, refusalKinds> refused_{};
    std::atomic<std::uint64_t> databaseErrors_{0};
    // verified, mismatch, other-build, refused; the last for a word the tool made up.
    std::array<Counter, 5> replayChecks_{};
};

} // namespace vc::scored
