/*
 * Answers the score service's requests: the score table as a page or as text, a score submission,
 * and a replay upload. HttpServer hands a whole request to answer(), which picks the handler by
 * its route; once the answer has gone, the logger derives the same route for the metrics and
 * writes the request's line. Table reads go through the cache, submissions through the batcher,
 * and uploads into the store's queue for the replay worker. Connections have a thread each, so
 * handlers run at the same time on the same store, limiters and cache.
 */
#include "http/ScoreServer.h"

#include "ops/ServiceLog.h"
#include "scores/SubmissionCheck.h"
#include "persist/ScoreProtocol.h"

#include <cstdio>

namespace vc::scored {
namespace {

using Route = ServiceMetrics::Route;

// What a request is, decided here alone: its handler and its metrics' route follow from this,
// whatever the client sent.
Route routeOf(const HttpRequest& request) {
    if (request.path == "/") return Route::Page;
    if (request.path == replayUploadPath) return Route::Upload;
    if (request.path != scoreScriptPath) return Route::Other;
    // The script without modo is the page, but a modo sent empty or with another value is Other,
    // which answer() turns into a 400 on a GET.
    if (!request.hasParam("modo")) return Route::Page;
    const std::string modo = request.param("modo");
    return modo == "lectura" ? Route::Table : modo == "escritura" ? Route::Submit : Route::Other;
}

// submit() asks only about verdicts other than Accepted; that case is listed to complete the
// switch. A verdict without a case of its own would be counted as a bad signature.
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

void logRequest(const HttpRequest& request, const HttpResponse& response) {
    // The signature ("val") is never logged, nor the key.
    std::string line = timestamp() + " " + forLog(request.remoteAddress) + " " + forLog(request.method) + " " +
                       forLog(request.path, 64);
    // The test is for presence, not content: a parameter sent empty still gets its label in the
    // line, one not sent gets none.
    if (request.hasParam("modo")) line += " modo=" + forLog(request.param("modo"));
    if (request.hasParam("user")) line += " user=" + forLog(request.param("user"));
    if (request.hasParam("punt")) line += " punt=" + forLog(request.param("punt"));
    line += " -> " + std::to_string(response.status) + "\n";
    writeLog(line);
}

} // namespace

ScoreServer::ScoreServer(ScoreStore& store, RateLimiter& limiter, ServiceMetrics& metrics,
                         ScoreServerSettings settings)
    : store_(store), limiter_(limiter), metrics_(metrics), key_(std::move(settings.key)),
      plausibleScore_(settings.plausibleScore), replayQueue_(settings.replayQueue),
      uploadLimiter_(settings.uploadBurst, settings.uploadsPerMinute), replays_(store, metrics, settings.replayTool),
      tables_(store, tableSize, settings.verifiedOnly), batcher_(store) {
    settings.key.assign(settings.key.size(), '\0');
    // Limits not set here keep their defaults, such as 5 s for a request and 1 KiB for an ordinary
    // body. An upload's time includes its head: HttpServer adds 20 - 5 = 15 s to the deadline
    // already running.
    HttpLimits limits;
    limits.perAddress = settings.connectionsPerAddress;
    limits.total = settings.connections;
    limits.uploadPath = replayUploadPath;
    limits.uploadBytes = maxReplayUpload;
    // A whole game's replay (a few hundred kilobytes at 60 frames a second, about 1 MB at 1,000)
    // at a modest 100 KiB/s, with room to spare.
    limits.uploadTime = std::chrono::seconds(20);
    http_ = std::make_unique<HttpServer>(limits, [this](const HttpRequest& request, HttpResponse& response) {
        answer(request, response);
    });
    // Requests that HttpServer refuses from their head, with 400 or 413, never reach answer() but
    // do come here, so they are counted and logged too. Set before run(), as the connection
    // threads read the logger without a lock.
    http_->setLogger([this](const HttpRequest& request, const HttpResponse& response, double seconds) {
        metrics_.request(routeOf(request), response.status, seconds);
        logRequest(request, response);
    });
}

ScoreServer::~ScoreServer() = default;

int ScoreServer::bind(const std::string& host, int port) { return http_->bind(host, port); }

// Blocks until stop(). Without a bind() before it, it returns false, unless stop() was called
// already.
bool ScoreServer::run() { return http_->run(); }

void ScoreServer::stop() { http_->stop(); }

// Every refusal for the database's sake says, in the log, what the database said.
void ScoreServer::logDatabaseError(const HttpRequest& request, const std::string& error) {
    // The database's words go to the log alone; the callers give the client a general 503.
    metrics_.databaseError();
    logLine(forLog(request.remoteAddress) + " database: " + error);
}

// A table that could not be read is an error, never an empty or a partial table.
std::shared_ptr<const TableCache::Replies> ScoreServer::readTable(const HttpRequest& request, HttpResponse& response) {
    std::string error;
    std::shared_ptr<const TableCache::Replies> replies = tables_.current(error);
    if (replies) return replies;
    // From here the response already holds the 503, and the null pointer returned tells answer()
    // to leave it as it is.
    logDatabaseError(request, error);
    response.set(503, "the score table cannot be read just now, try again later\n");
    return replies;
}

void ScoreServer::answer(const HttpRequest& request, HttpResponse& response) {
    const bool get = request.method == "GET" || request.method == "HEAD"; // HEAD answers as GET, without the body
    // A case that returns has settled the response; one that breaks ends in the bare 404 below, as
    // a POST to "/" does.
    switch (routeOf(request)) {
    case Route::Page:
        if (!get) break;
        if (const auto replies = readTable(request, response)) response.set(200, replies->page, "text/html; charset=utf-8");
        return;
    case Route::Table:
        if (!get) break;
        if (const auto replies = readTable(request, response)) response.set(200, replies->body);
        return;
    case Route::Submit:
        // HEAD is let through as well, so that submit() can refuse it with a 405 rather than a
        // 404.
        if (get) return submit(request, response);
        break;
    case Route::Upload:
        if (request.method == "POST") return upload(request, response);
        break;
    case Route::Other:
        if (get && request.path == scoreScriptPath) return response.set(400, "refused: modo must be lectura or escritura\n");
        break;
    }
    response.status = 404;
}

void ScoreServer::submit(const HttpRequest& request, HttpResponse& response) {
    // A HEAD must never store a score.
    if (request.method != "GET") {
        response.headers.emplace_back("Allow", "GET");
        response.set(405, "refused: a submission is sent with GET\n");
        return;
    }
    if (store_.isBlocked(request.remoteAddress)) {
        metrics_.refused(Refusal::Blocked);
        response.set(403, "refused: submissions from this address are blocked\n");
        return;
    }
    // Taken before the signature is checked, so a submission refused as badly signed uses up the
    // address's allowance too. A blocked address never gets this far.
    if (!limiter_.take(request.remoteAddress)) {
        metrics_.refused(Refusal::RateLimited);
        response.set(429, "refused: too many submissions from this address, try again later\n");
        return;
    }
    const std::string user = request.param("user");
    const CheckedSubmission checked =
        checkSubmission(user, request.param("punt"), request.param("val"), key_, plausibleScore_);
    // Only adds a log line with the score and the limit; the refusal itself follows in the next
    // block, with the other verdicts.
    if (checked.verdict == Verdict::Implausible)
        logLine(forLog(request.remoteAddress) + " implausible score " + std::to_string(checked.score) + " for " +
                forLog(user) + ", above " + std::to_string(plausibleScore_));
    if (checked.verdict != Verdict::Accepted) {
        metrics_.refused(refusalOf(checked.verdict));
        response.set(400, refusalText(checked.verdict));
        return;
    }
    Submission submission;
    submission.name = user;
    submission.score = checked.score;
    submission.address = request.remoteAddress;
    // The batcher writes the outcome into this object (stored, error, id), and it is read straight
    // after, so the outcome must be settled when the call returns. The client is told of success
    // only then.
    batcher_.submit(submission);
    if (!submission.stored) {
        // A failed store counts twice, as a refusal here and as a database error in
        // logDatabaseError(); a failed table read counts only as the latter.
        metrics_.refused(Refusal::Database);
        logDatabaseError(request, submission.error);
        response.set(503, "refused: the score could not be stored, try again later\n");
        return;
    }
    metrics_.stored();
    // The operator's trail: which address stored what, to remove a name or block an address.
    logLine(forLog(request.remoteAddress) + " stored submission " + std::to_string(submission.id) + ": " +
            forLog(user) + " " + std::to_string(checked.score));
    response.set(200, std::string(scoreAcceptedReply) + "\n");
}

// The replay of a game just submitted. It is only stored and queued here; the worker checks it.
void ScoreServer::upload(const HttpRequest& request, HttpResponse& response) {
    // The same block list as for submissions, but refusals here are not passed to
    // metrics_.refused(): they show only in the request metrics, by route and status.
    if (store_.isBlocked(request.remoteAddress)) {
        response.set(403, "refused: uploads from this address are blocked\n");
        return;
    }
    // A limiter of its own, so uploads do not use up the address's allowance for submissions.
    if (!uploadLimiter_.take(request.remoteAddress)) {
        response.set(429, "refused: too many uploads from this address, try again later\n");
        return;
    }
    ReplayUpload upload;
    upload.name = request.param("user");
    upload.score = scoreOf(request.param("punt"));
    // The query names the game, as the body is the replay alone. A negative score counts as
    // unusable; whether such a submission is stored is found out only by addReplay().
    if (!validName(upload.name) || upload.score < 0) {
        response.set(400, "refused: user and punt must name a submitted game\n");
        return;
    }
    if (request.body.empty()) {
        response.set(400, "refused: the replay is the request's body, and it is empty\n");
        return;
    }
    upload.bytes = request.body;
    upload.address = request.remoteAddress;
    std::int64_t id = 0;
    std::string error;
    // id is used only when queued and error only when failed. Each case must set the response and
    // return: a result without a case would leave the default, a 200 with an empty body.
    switch (store_.addReplay(upload, replayQueue_, id, error)) {
    case ReplayTaken::Queued:
        // Woken after the replay is in the store, so that the worker can find it. The answer is
        // 202, not 200, because the check is still to come.
        replays_.wake();
        logLine(forLog(request.remoteAddress) + " queued replay " + std::to_string(id) + " of " + forLog(upload.name) +
                " " + std::to_string(upload.score) + ", " + std::to_string(upload.bytes.size()) + " bytes");
        response.set(202, std::string(replayQueuedReply) + "\n");
        return;
    case ReplayTaken::NoSubmission:
        response.set(404, "refused: no stored submission has this name and score\n");
        return;
    case ReplayTaken::AlreadyVerified:
        response.set(409, "refused: this score is verified already\n");
        return;
    case ReplayTaken::QueueFull:
        response.set(503, "refused: too many replays wait for their check, try again later\n");
        return;
    case ReplayTaken::AddressFull:
        response.set(429, "refused: the replays from this address fill their share of the database\n");
        return;
    case ReplayTaken::Failed:
        logDatabaseError(request, error);
        response.set(503, "refused: the replay could not be stored, try again later\n");
        return;
    }
}

} // namespace vc::scored
