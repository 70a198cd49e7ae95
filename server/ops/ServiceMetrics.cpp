/*
 * Counts requests, refusals, stored submissions, database errors and replay verdicts, and renders
 * the totals as Prometheus text. The recording methods turn their argument into an array index and
 * add one there; text() walks the same arrays and labels each slot from the name table at the same
 * index, so tables and enums must keep the same order. Nothing takes a lock: each counter is
 * exact, but a page rendered while requests run may show counters from slightly different moments.
 */
#include "ops/ServiceMetrics.h"

#include "store/ScoreStore.h"

#include <cstdio>

namespace vc::scored {
namespace {

// Indexed by Refusal, so a new reason needs its name at the same position as its enumerator.
const char* const refusalNames[refusalKinds] = {"bad_name", "bad_score",    "bad_signature", "implausible",
                                                "blocked",  "rate_limited", "database"};

// Drops trailing zeros, so a bound of 0.0005 is labelled "0.0005" and 1 is labelled "1".
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

void header(std::string& out, const char* name, const char* type, const char* help) {
    out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

} // namespace

const char* const routeNames[ServiceMetrics::routeKinds] = {"table", "submit", "page", "upload", "other"};

// The verdicts of the replay checks, as the database stores them; "other" last.
const char* const checkNames[] = {ReplayStatus::verified, ReplayStatus::mismatch, ReplayStatus::otherBuild,
                                  ReplayStatus::refused, "other"};

void ServiceMetrics::request(Route route, int status, double seconds) {
    // A status not in the list runs to the end: 404 stops at column 4, 418 lands in the extra
    // column 12.
    std::size_t column = 0;
    while (column < statuses.size() && statuses[column] != status) ++column;
    requests_[static_cast<std::size_t>(route)][column].fetch_add(1, std::memory_order_relaxed);
    // Bounds are inclusive, as the "le" label promises: 0.003 s passes the first three and stops
    // at 0.005, index 3; 7 s passes all twelve and lands in the last slot.
    std::size_t bucket = 0;
    while (bucket < latencyBuckets.size() && seconds > latencyBuckets[bucket]) ++bucket;
    latency_[bucket].fetch_add(1, std::memory_order_relaxed);
    // Kept as whole nanoseconds so that an integer add suffices; seconds must not be negative,
    // since the cast is to an unsigned type.
    latencyNanoseconds_.fetch_add(static_cast<std::uint64_t>(seconds * 1e9), std::memory_order_relaxed);
}

void ServiceMetrics::refused(Refusal why) {
    refused_[static_cast<std::size_t>(why)].fetch_add(1, std::memory_order_relaxed);
}

void ServiceMetrics::replayChecked(const std::string& status) {
    // Stops one short of the end, so an unknown word falls into "other" without being compared
    // with it.
    std::size_t verdict = 0;
    while (verdict + 1 < replayChecks_.size() && status != checkNames[verdict]) ++verdict;
    replayChecks_[verdict].fetch_add(1, std::memory_order_relaxed);
}

std::string ServiceMetrics::text() const {
    std::string out;
    header(out, "velmor_requests_total", "counter", "Requests answered on the public address, by route and status.");
    for (std::size_t route = 0; route < requests_.size(); ++route)
        for (std::size_t column = 0; column <= statuses.size(); ++column) {
            const std::uint64_t count = requests_[route][column].load(std::memory_order_relaxed);
            // A route and status pair appears only once it has been counted.
            if (count == 0) continue;
            const std::string status = column < statuses.size() ? std::to_string(statuses[column]) : "other";
            out += std::string("velmor_requests_total{route=\"") + routeNames[route] + "\",status=\"" + status +
                   "\"} " + std::to_string(count) + "\n";
        }
    header(out, "velmor_submissions_stored_total", "counter", "Submissions committed to the database.");
    out += "velmor_submissions_stored_total " + std::to_string(stored_.load()) + "\n";
    header(out, "velmor_submissions_refused_total", "counter", "Submissions not stored, by reason.");
    for (std::size_t r = 0; r < refused_.size(); ++r)
        out += std::string("velmor_submissions_refused_total{reason=\"") + refusalNames[r] + "\"} " +
               std::to_string(refused_[r].load()) + "\n";
    // The same counter as reason="rate_limited" above, so the two must not be added together.
    header(out, "velmor_rate_limited_requests_total", "counter",
           "Submissions refused because their address had used up its allowance.");
    out += "velmor_rate_limited_requests_total " +
           std::to_string(refused_[static_cast<std::size_t>(Refusal::RateLimited)].load()) + "\n";
    header(out, "velmor_database_errors_total", "counter",
           "Requests and operator commands the database failed (each answered 503).");
    out += "velmor_database_errors_total " + std::to_string(databaseErrors_.load()) + "\n";
    header(out, "velmor_replay_checks_total", "counter", "Uploaded replays checked, by the verdict stored.");
    for (std::size_t v = 0; v < replayChecks_.size(); ++v)
        out += std::string("velmor_replay_checks_total{verdict=\"") + checkNames[v] + "\"} " +
               std::to_string(replayChecks_[v].load(std::memory_order_relaxed)) + "\n";
    header(out, "velmor_request_duration_seconds", "histogram",
           "Time from a request's arrival, read whole, to its answer.");
    // Slots hold separate counts, while each exported bucket includes the faster ones: slots of 2,
    // 1, 0 are written as 2, 3, 3.
    std::uint64_t cumulative = 0;
    for (std::size_t b = 0; b < latencyBuckets.size(); ++b) {
        cumulative += latency_[b].load(std::memory_order_relaxed);
        out += "velmor_request_duration_seconds_bucket{le=\"" + number(latencyBuckets[b]) + "\"} " +
               std::to_string(cumulative) + "\n";
    }
    cumulative += latency_.back().load(std::memory_order_relaxed);
    out += "velmor_request_duration_seconds_bucket{le=\"+Inf\"} " + std::to_string(cumulative) + "\n";
    out += "velmor_request_duration_seconds_sum " +
           number(static_cast<double>(latencyNanoseconds_.load(std::memory_order_relaxed)) / 1e9) + "\n";
    // Reuses the running total, so the count equals the +Inf bucket even if requests finish
    // meanwhile.
    out += "velmor_request_duration_seconds_count " + std::to_string(cumulative) + "\n";
    return out;
}

} // namespace vc::scored
