#include "http/ScoreServer.h"

#include "http/BoundedHttpServer.h"
#include "http/RunningWorkers.h"
#include "ops/ServiceLog.h"
#include "scores/SubmissionCheck.h"
#include "persist/ScoreProtocol.h"

#include <httplib.h>

#include <sys/socket.h>

#include <chrono>
#include <cstdio>

namespace vc::scored {
namespace {

// An upload has its headers on top of its body.
constexpr std::size_t uploadRequestBytes = maxReplayUpload + BoundedHttpServer::requestBytes;
// A whole upload at a modest 100 KiB/s, with room to spare.
constexpr std::chrono::seconds uploadTime{20};

// The score of a "punt" value, as a submission's; -1 when it is none.
std::int64_t scoreOf(const std::string& punt) {
    if (punt.empty() || punt.size() > maxScoreDigits || punt.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    const std::int64_t score = std::stoll(punt);
    return score <= maxScore ? score : -1;
}

using Clock = std::chrono::steady_clock;

// When the request being answered on this thread arrived whole; the log's hook reads it.
thread_local Clock::time_point requestArrived;

// The metrics' route of a request: one of ours, whatever the client sent.
ServiceMetrics::Route routeOf(const httplib::Request& request) {
    using Route = ServiceMetrics::Route;
    if (request.path == "/") return Route::Page;
    if (request.path == replayUploadPath) return Route::Upload;
    if (request.path != scoreScriptPath) return Route::Other;
    if (!request.has_param("modo")) return Route::Page;
    const std::string modo = request.get_param_value("modo");
    return modo == "lectura" ? Route::Table : modo == "escritura" ? Route::Submit : Route::Other;
}

Refusal refusalOf(Verdict verdict) {
    switch (verdict) {
    case Verdict::BadName: return Refusal::BadName;
    case Verdict::BadScore: return Refusal::BadScore;
    case Verdict::Implausible: return Refusal::Implausible;
    case Verdict::Accepted:
    case Verdict::BadSignature: break;
    }
    return Refusal::BadSignature;
}

void logRequest(const httplib::Request& request, const httplib::Response& response) {
    // The signature ("val") is never logged, nor the key.
    std::string line = timestamp() + " " + forLog(request.remote_addr) + " " + forLog(request.method) + " " +
                       forLog(request.path, 64);
    if (request.has_param("modo")) line += " modo=" + forLog(request.get_param_value("modo"));
    if (request.has_param("user")) line += " user=" + forLog(request.get_param_value("user"));
    if (request.has_param("punt")) line += " punt=" + forLog(request.get_param_value("punt"));
    line += " -> " + std::to_string(response.status) + "\n";
    writeLog(line);
}

void refuse(httplib::Response& response, int status, const char* reason) {
    response.status = status;
    response.set_content(reason, "text/plain; charset=utf-8");
}

} // namespace

ScoreServer::ScoreServer(ScoreStore& store, RateLimiter& limiter, ServiceMetrics& metrics,
                         ScoreServerSettings settings)
    : store_(store), limiter_(limiter), metrics_(metrics), key_(std::move(settings.key)),
      plausibleScore_(settings.plausibleScore), replayQueue_(settings.replayQueue),
      uploadLimiter_(settings.uploadBurst, settings.uploadsPerMinute), replays_(store, metrics, settings.replayTool),
      tables_(store, tableSize, settings.verifiedOnly), batcher_(store) {
    settings.key.assign(settings.key.size(), '\0');
    auto bounded = std::make_unique<BoundedHttpServer>(settings.connectionsPerAddress, settings.connections,
                                                       settings.workersPerAddress);
    bounded->setDroppedLogger(
        [](const std::string& address, const char* reason) { logLine(forLog(address) + " dropped: " + reason); });
    bounded->allowLargeRequest({"POST " + std::string(replayUploadPath), uploadRequestBytes, uploadTime});
    BoundedHttpServer& http = *bounded;
    http_ = std::move(bounded);
    // One request per connection, with bounded size and time: BoundedHttpServer.
    http.set_write_timeout(5, 0);
    // Every other request is held to 32 KiB by BoundedHttpServer whatever its body claims.
    http.set_payload_max_length(maxReplayUpload);
    http.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        requestArrived = Clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http.setLogger([this](const httplib::Request& request, const httplib::Response& response) {
        // A request the library refused before routing it never started the clock.
        const Clock::time_point arrived = requestArrived;
        requestArrived = {};
        metrics_.request(routeOf(request), response.status,
                         arrived == Clock::time_point{} ? 0.0
                                                        : std::chrono::duration<double>(Clock::now() - arrived).count());
        logRequest(request, response);
    });
    // The library listens with a backlog of 5; a burst of game clients (a party, a test) would see
    // dropped handshakes and one-second retries. Remember the socket to widen its queue after bind.
    http.set_socket_options([this](int fd) {
        httplib::default_socket_options(fd);
        listenSocket_ = fd;
    });
    http.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        refuse(response, 500, "internal error\n");
    });

    // Every refusal for the database's sake says, in the log, what the database said.
    const auto logDatabaseError = [this](const httplib::Request& request, const std::string& error) {
        metrics_.databaseError();
        logLine(forLog(request.remote_addr) + " database: " + error);
    };

    // A table that could not be read is an error, never an empty or a partial table.
    const auto readTable = [this, logDatabaseError](const httplib::Request& request, httplib::Response& response) {
        std::string error;
        std::shared_ptr<const TableCache::Replies> replies = tables_.current(error);
        if (replies) return replies;
        logDatabaseError(request, error);
        refuse(response, 503, "the score table cannot be read just now, try again later\n");
        return replies;
    };
    const auto page = [readTable](const httplib::Request& request, httplib::Response& response) {
        if (const auto replies = readTable(request, response))
            response.set_content(replies->page, "text/html; charset=utf-8");
    };
    http.Get("/", page);

    http.Get(std::string(scoreScriptPath), [this, page, readTable, logDatabaseError](const httplib::Request& request, httplib::Response& response) {
        if (!request.has_param("modo")) {
            page(request, response);
            return;
        }
        const std::string modo = request.get_param_value("modo");
        if (modo == "lectura") {
            if (const auto replies = readTable(request, response))
                response.set_content(replies->body, "text/plain; charset=utf-8");
            return;
        }
        if (modo != "escritura") {
            refuse(response, 400, "refused: modo must be lectura or escritura\n");
            return;
        }
        // The library answers HEAD with the GET handler; a HEAD must never store a score.
        if (request.method != "GET") {
            response.set_header("Allow", "GET");
            refuse(response, 405, "refused: a submission is sent with GET\n");
            return;
        }
        if (store_.isBlocked(request.remote_addr)) {
            metrics_.refused(Refusal::Blocked);
            refuse(response, 403, "refused: submissions from this address are blocked\n");
            return;
        }
        if (!limiter_.take(request.remote_addr)) {
            metrics_.refused(Refusal::RateLimited);
            refuse(response, 429, "refused: too many submissions from this address, try again later\n");
            return;
        }
        const CheckedSubmission checked =
            checkSubmission(request.get_param_value("user"), request.get_param_value("punt"),
                            request.get_param_value("val"), key_, plausibleScore_);
        if (checked.verdict == Verdict::Implausible)
            logLine(forLog(request.remote_addr) + " implausible score " + std::to_string(checked.score) + " for " +
                    forLog(request.get_param_value("user")) + ", above " + std::to_string(plausibleScore_));
        if (checked.verdict != Verdict::Accepted) {
            metrics_.refused(refusalOf(checked.verdict));
            refuse(response, 400, refusalText(checked.verdict));
            return;
        }
        Submission submission;
        submission.name = request.get_param_value("user");
        submission.score = checked.score;
        submission.address = request.remote_addr;
        batcher_.submit(submission);
        if (!submission.stored) {
            metrics_.refused(Refusal::Database);
            logDatabaseError(request, submission.error);
            refuse(response, 503, "refused: the score could not be stored, try again later\n");
            return;
        }
        metrics_.stored();
        // The operator's trail: which address stored what, to remove a name or block an address.
        logLine(forLog(request.remote_addr) + " stored submission " + std::to_string(submission.id) + ": " +
                forLog(request.get_param_value("user")) + " " + std::to_string(checked.score));
        response.set_content(std::string(scoreAcceptedReply) + "\n", "text/plain; charset=utf-8");
    });

    // The replay of a game just submitted. It is only stored and queued here; the worker checks it.
    http.Post(std::string(replayUploadPath), [this, logDatabaseError](const httplib::Request& request,
                                                                        httplib::Response& response) {
        if (store_.isBlocked(request.remote_addr)) {
            refuse(response, 403, "refused: uploads from this address are blocked\n");
            return;
        }
        if (!uploadLimiter_.take(request.remote_addr)) {
            refuse(response, 429, "refused: too many uploads from this address, try again later\n");
            return;
        }
        ReplayUpload upload;
        upload.name = request.get_param_value("user");
        upload.score = scoreOf(request.get_param_value("punt"));
        if (!validName(upload.name) || upload.score < 0) {
            refuse(response, 400, "refused: user and punt must name a submitted game\n");
            return;
        }
        if (request.body.empty()) {
            refuse(response, 400, "refused: the replay is the request's body, and it is empty\n");
            return;
        }
        upload.bytes = request.body;
        upload.address = request.remote_addr;
        std::int64_t id = 0;
        std::string error;
        // A write to the database, which may wait for its lock or its sync.
        givePlaceUpToWait();
        switch (store_.addReplay(upload, replayQueue_, id, error)) {
        case ReplayTaken::Queued:
            replays_.wake();
            logLine(forLog(request.remote_addr) + " queued replay " + std::to_string(id) + " of " +
                    forLog(upload.name) + " " + std::to_string(upload.score) + ", " +
                    std::to_string(upload.bytes.size()) + " bytes");
            response.status = 202;
            response.set_content(std::string(replayQueuedReply) + "\n", "text/plain; charset=utf-8");
            return;
        case ReplayTaken::NoSubmission:
            refuse(response, 404, "refused: no stored submission has this name and score\n");
            return;
        case ReplayTaken::AlreadyVerified:
            refuse(response, 409, "refused: this score is verified already\n");
            return;
        case ReplayTaken::QueueFull:
            refuse(response, 503, "refused: too many replays wait for their check, try again later\n");
            return;
        case ReplayTaken::AddressFull:
            refuse(response, 429, "refused: the replays from this address fill their share of the database\n");
            return;
        case ReplayTaken::Failed:
            logDatabaseError(request, error);
            refuse(response, 503, "refused: the replay could not be stored, try again later\n");
            return;
        }
    });
}

ScoreServer::~ScoreServer() = default;

int ScoreServer::bind(const std::string& host, int port) {
    const int bound = port == 0 ? http_->bind_to_any_port(host) : (http_->bind_to_port(host, port) ? port : -1);
    if (bound > 0 && listenSocket_ >= 0) ::listen(listenSocket_, listenBacklog);
    return bound;
}

bool ScoreServer::run() { return http_->listen_after_bind(); }

void ScoreServer::stop() { http_->stop(); }

} // namespace vc::scored
