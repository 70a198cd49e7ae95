/*
 * Counts requests, refusals and database outcomes and renders them as Prometheus text. request()
 * updates the per-route counts and the latency histogram under the mutex; the other counters are
 * atomics that need no lock. text() holds the same mutex for the whole rendering, so the
 * histogram's buckets, sum and count agree with each other, while an atomic may move on between
 * two lines.
 */
#include "ServiceMetrics.h"

#include <cstdio>

namespace vc::scored {
namespace {

// In the order of Refusal, whose values index it: Implausible is 3 and gives "implausible". A new
// kind needs its name here, or text() would append a null pointer.
const char* const refusalNames[refusalKinds] = {"bad_name", "bad_score",    "bad_signature", "implausible",
                                                "blocked",  "rate_limited", "database"};

// Nine significant digits without trailing zeros: 0.0005 stays 0.0005, where std::to_string would
// give 0.000500.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

void header(std::string& out, const char* name, const char* type, const char* help) {
    out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

} // namespace

void ServiceMetrics::request(const char* route, int status, double seconds) {
    // A bound belongs to its own bucket: 0.0025 s lands in index 2, 0.003 s in index 3, and a time
    // over 5 s in the extra last slot, index 12.
    std::size_t bucket = 0;
    while (bucket < latencyBuckets.size() && seconds > latencyBuckets[bucket]) ++bucket;
    std::lock_guard<std::mutex> lock(mutex_);
    ++requests_[{route, status}];
    ++latency_[bucket];
    latencySum_ += seconds;
}

void ServiceMetrics::refused(Refusal why) {
    refused_[static_cast<std::size_t>(why)].fetch_add(1, std::memory_order_relaxed);
}

std::string ServiceMetrics::text() const {
    std::string out;
    std::lock_guard<std::mutex> lock(mutex_);
    header(out, "velmor_requests_total", "counter", "Requests answered on the public address, by route and status.");
    for (const auto& [key, count] : requests_)
        out += "velmor_requests_total{route=\"" + key.first + "\",status=\"" + std::to_string(key.second) + "\"} " +
               std::to_string(count) + "\n";
    header(out, "velmor_submissions_stored_total", "counter", "Submissions committed to the database.");
    out += "velmor_submissions_stored_total " + std::to_string(stored_.load()) + "\n";
    header(out, "velmor_submissions_refused_total", "counter", "Submissions not stored, by reason.");
    for (std::size_t r = 0; r < refused_.size(); ++r)
        out += std::string("velmor_submissions_refused_total{reason=\"") + refusalNames[r] + "\"} " +
               std::to_string(refused_[r].load()) + "\n";
    header(out, "velmor_rate_limited_requests_total", "counter",
           "Submissions refused because their address had used up its allowance.");
    // The same counter as the reason rate_limited above, so adding the two would count a refusal
    // twice.
    out += "velmor_rate_limited_requests_total " +
           std::to_string(refused_[static_cast<std::size_t>(Refusal::RateLimited)].load()) + "\n";
    header(out, "velmor_database_errors_total", "counter",
           "Requests and operator commands the database failed (each answered 503).");
    out += "velmor_database_errors_total " + std::to_string(databaseErrors_.load()) + "\n";
    header(out, "velmor_request_duration_seconds", "histogram",
           "Time from a request's arrival, read whole, to its answer.");
    // Prometheus buckets include the smaller ones: stored counts of 2, 0, 3 are written as 2, 2,
    // 5.
    std::uint64_t cumulative = 0;
    for (std::size_t b = 0; b < latencyBuckets.size(); ++b) {
        cumulative += latency_[b];
        out += "velmor_request_duration_seconds_bucket{le=\"" + number(latencyBuckets[b]) + "\"} " +
               std::to_string(cumulative) + "\n";
    }
    cumulative += latency_.back();
    out += "velmor_request_duration_seconds_bucket{le=\"+Inf\"} " + std::to_string(cumulative) + "\n";
    out += "velmor_request_duration_seconds_sum " + number(latencySum_) + "\n";
    out += "velmor_request_duration_seconds_count " + std::to_string(cumulative) + "\n";
    return out;
}

} // namespace vc::scored
