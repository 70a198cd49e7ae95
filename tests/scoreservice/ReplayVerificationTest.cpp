// Replays uploaded to the real velmor-scored on loopback, checked by the game's real replay tool:
// real games' replays made by the game's own frame and recorder, forged and hostile ones.
#include "PostgresServer.h"
#include "RecordedGames.h"
#include "replays/ReplayVerifier.h"
#include "store/ScoreSchema.h"
#include "store/ScoreStore.h"
#include "ScoreServiceSettings.h"
#include "ScoreServiceTestSupport.h"

#include "HeadlessGame.h"
#include "persist/BuildIdentity.h"
#include "persist/ReplayRecorder.h"
#include "persist/ScoreService.h"

#include <sqlite3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

namespace vc {
namespace {

using namespace vc::testing;
using ::testing::AnyOf;
using ::testing::HasSubstr;
using ::testing::Not;
using Clock = std::chrono::steady_clock;

const std::string key = VELMOR_SUBMISSION_KEY;
const std::string replayTool = VELMOR_REPLAY_TOOL_PATH;

// A real game, recorded once for the whole run: it is the same game every time.
const std::vector<std::uint8_t>& annsGame() {
    static const std::vector<std::uint8_t> bytes = recordedGame("ann", 11, Flight::GivesUp);
    return bytes;
}

// A longer one, flown with random keys until the ship is lost: most of its bytes are frames.
const std::vector<std::uint8_t>& longerGame() {
    static const std::vector<std::uint8_t> bytes = recordedGame("ann", 29, Flight::RandomKeys);
    return bytes;
}

// A whole game at about 1,000 frames a second, over 600,000 frames.
const std::vector<std::uint8_t>& thousandFramesASecondGame() {
    static const std::vector<std::uint8_t> bytes = recordedGame("ann", 37, Flight::ThousandFramesASecond);
    return bytes;
}

// Where a replay's frame records begin.
std::size_t framesStart(const std::vector<std::uint8_t>& bytes) {
    const Replay replay = decoded(bytes);
    std::vector<std::uint8_t> header;
    encodeReplayHeader(replay, static_cast<std::uint32_t>(replay.frames.size()), header);
    return header.size();
}

std::string scoreOf(const std::vector<std::uint8_t>& bytes) { return std::to_string(decoded(bytes).score); }

// What the operator interface says of a replay.
struct Check {
    std::string status, size, build, reason;
};

std::string adminGet(int port, const std::string& target) {
    const std::string reply =
        rawExchange(port, "GET " + target + " HTTP/1.1\r\nX-Velmor-Admin: 1\r\nHost: 127.0.0.1\r\n\r\n");
    const std::size_t body = reply.find("\r\n\r\n");
    return body == std::string::npos ? std::string() : reply.substr(body + 4);
}

std::map<std::pair<std::string, std::string>, Check> replaysOf(const ScoredProcess& service) {
    std::map<std::pair<std::string, std::string>, Check> replays;
    std::istringstream lines(adminGet(service.adminPort(), "/replays"));
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
        fields.resize(7);
        replays[{fields[1], fields[2]}] = Check{fields[3], fields[4], fields[5], fields[6]};
    }
    return replays;
}

// The check of name's replay for score once the worker is done with it; generous, so a loaded
// machine only makes it slower.
Check checked(const ScoredProcess& service, const std::string& name, const std::string& score) {
    const auto start = Clock::now();
    Check check;
    while (Clock::now() - start < std::chrono::minutes(5)) {
        const auto replays = replaysOf(service);
        const auto found = replays.find({name, score});
        if (found != replays.end()) check = found->second;
        if (found != replays.end() && check.status != "queued") return check;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return check;
}

std::string upload(const ScoredProcess& service, const std::string& name, const std::string& score,
                   const std::vector<std::uint8_t>& bytes) {
    return rawExchange(service.port(), ScoreService::replayUploadHead("127.0.0.1", name, score, bytes.size()) +
                                           std::string(bytes.begin(), bytes.end()));
}

// The page's row of a name, from its name cell to the row's end.
std::string pageRowOf(const std::string& page, const std::string& name) {
    const std::size_t at = page.find("<td class=\"name\">" + name + "</td>");
    if (at == std::string::npos) return {};
    return page.substr(at, page.find("</tr>", at) - at);
}

struct Row {
    std::string name, score;
    bool operator==(const Row& other) const { return name == other.name && score == other.score; }
};
std::ostream& operator<<(std::ostream& out, const Row& row) { return out << row.name << "=" << row.score; }

enum class Store { Sqlite, Postgres };

// One PostgreSQL server for the whole test program, started when a test first wants it.
PostgresServer& postgres() {
    static PostgresServer server;
    return server;
}

// The service with the real replay tool and its operator interface, on either store.
class ReplayVerification : public ::testing::TestWithParam<Store> {
protected:
    void SetUp() override {
        if (GetParam() != Store::Postgres) return;
        if (PostgresServer::binaries().empty()) GTEST_SKIP() << "PostgreSQL is not installed (initdb, pg_ctl)";
        ASSERT_TRUE(postgres().started()) << postgres().log();
    }
    std::filesystem::path database() const { return dir.path() / "scores.sqlite3"; }
    std::filesystem::path log() const { return dir.path() / "scored.log"; }
    std::string db() {
        if (GetParam() == Store::Sqlite) return database().string();
        if (postgresDb.empty()) postgresDb = postgres().createDatabase();
        return postgresDb;
    }
    std::unique_ptr<ScoredProcess> start(std::vector<std::string> extra = {}, const std::string& tool = replayTool) {
        std::vector<std::string> arguments = {"--replay-tool", tool, "--admin-listen", "127.0.0.1:0"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        auto process = std::make_unique<ScoredProcess>(db(), log(), key, std::move(arguments));
        EXPECT_TRUE(process->started()) << readFile(log());
        return process;
    }
    std::vector<Row> table(const ScoredProcess& service) {
        char reply[scoreReplySize];
        EXPECT_TRUE(ScoreService::read(reply, service.endpoint()));
        const std::vector<std::string> pieces = ScoreService::explode('@', reply);
        std::vector<Row> rows;
        for (std::size_t r = 0; r < (pieces.size() - 1) / 3; ++r) rows.push_back({pieces[3 * r + 1], pieces[3 * r + 2]});
        return rows;
    }
    std::string page(const ScoredProcess& service) { return rawGet(service.port(), "/"); }
    TempDir dir;
    std::string postgresDb;
};

INSTANTIATE_TEST_SUITE_P(Stores, ReplayVerification, ::testing::Values(Store::Sqlite, Store::Postgres),
                         [](const ::testing::TestParamInfo<Store>& param) {
                             return param.param == Store::Sqlite ? "sqlite" : "postgresql";
                         });

// What is SQLite's own: its file's schema.
class ReplayVerificationSqlite : public ReplayVerification {};
INSTANTIATE_TEST_SUITE_P(Store, ReplayVerificationSqlite, ::testing::Values(Store::Sqlite));

TEST_P(ReplayVerification, RealGamesReplayIsVerifiedMarkedOnThePageAndListedByVerifiedOnly) {
    const std::vector<std::uint8_t>& game = annsGame();
    const std::string score = scoreOf(game);
    auto service = start();
    ASSERT_TRUE(ScoreService::write("ann", score, service->endpoint()));
    ASSERT_TRUE(ScoreService::write("bob", "1", service->endpoint()));
    EXPECT_TRUE(ScoreService::uploadReplay("ann", score, game, service->endpoint()));

    const Check check = checked(*service, "ann", score);
    EXPECT_EQ(check.status, "verified") << check.reason << "\n" << readFile(log());
    EXPECT_EQ(check.build, buildIdentity());
    EXPECT_EQ(check.size, std::to_string(game.size()));
    EXPECT_THAT(readFile(log()), ::testing::ContainsRegex("replay [0-9]+ of ann " + score +
                                                          ": verified, [0-9.]+ s wall, [0-9.]+ s CPU"));

    // The page marks the proved row and says what the mark means; the game's reply is as before.
    const std::string shown = page(*service);
    EXPECT_THAT(pageRowOf(shown, "ann"), HasSubstr("verified"));
    EXPECT_THAT(pageRowOf(shown, "bob"), Not(HasSubstr("verified")));
    EXPECT_THAT(shown, HasSubstr("class=\"legend\""));
    EXPECT_THAT(table(*service), ::testing::ElementsAre(Row{"ann", score}, Row{"bob", "1"}));
    // A proved score is not re-proved, nor unproved by another upload.
    EXPECT_EQ(statusOf(upload(*service, "ann", score, game)), 409);

    EXPECT_EQ(service->stop(), 0);
    service = start({"--verified-only"});
    EXPECT_THAT(table(*service), ::testing::ElementsAre(Row{"ann", score}));
    EXPECT_THAT(pageRowOf(page(*service), "bob"), HasSubstr("bob"));
    // A better score replaces the row, and its mark goes with the old score.
    const std::string better = std::to_string(std::stoll(score) + 1000);
    ASSERT_TRUE(ScoreService::write("ann", better, service->endpoint()));
    EXPECT_TRUE(table(*service).empty());
    EXPECT_THAT(pageRowOf(page(*service), "ann"), Not(HasSubstr("verified")));
}

// The check's limit is play, not frames: the service's own settings verify a game at any frame rate.
TEST_P(ReplayVerification, AWholeGameAtAThousandFramesASecondIsVerified) {
    const std::vector<std::uint8_t>& game = thousandFramesASecondGame();
    ASSERT_GT(decoded(game).frames.size(), 600'000u);
    const std::string score = scoreOf(game);
    auto service = start();
    ASSERT_TRUE(ScoreService::write("ann", score, service->endpoint()));
    EXPECT_TRUE(ScoreService::uploadReplay("ann", score, game, service->endpoint()));
    const Check check = checked(*service, "ann", score);
    EXPECT_EQ(check.status, "verified") << check.reason << "\n" << readFile(log());
}

TEST_P(ReplayVerification, ReplaysThatDoNotProveTheirSubmissionAreKeptWithTheirVerdict) {
    const std::vector<std::uint8_t>& game = annsGame();
    const std::string score = scoreOf(game);
    std::vector<std::uint8_t> editedByte = game;
    editedByte[(framesStart(game) + game.size()) / 2] ^= 0x01;
    std::vector<std::uint8_t> lastByteEdited = game;
    lastByteEdited.back() ^= 0x10;
    const std::vector<std::uint8_t> truncated(game.begin(), game.begin() + static_cast<long>(game.size() / 2));
    // Frames that take no time never bring the game over, however many there are: more than any
    // machine draws in their play are refused unplayed, fewer are played to their end.
    const std::vector<std::uint8_t> endless =
        reencoded(game, [](Replay& r) { r.frames.assign(maxReplayFrames, ReplayFrame{0, 60, 0}); });
    const std::vector<std::uint8_t> noGameOver =
        reencoded(game, [](Replay& r) { r.frames.resize(r.frames.size() / 2); });
    const struct {
        const char* what;
        std::string name, score; // the signed submission the replay is sent for
        std::vector<std::uint8_t> bytes;
        std::vector<std::string> statuses; // any of these
        std::string reason;                 // part of the stored reason
    } cases[] = {
        {"forged score, another player's replay", "eve", "987654", game, {"mismatch"}, "sent for eve's 987654"},
        {"forged score, a real replay edited to claim it", "eve", "987654",
         reencoded(game, [](Replay& r) { r.score = 987654; r.name = "eve"; }), {"mismatch"}, "differs"},
        {"the right submission, one byte edited in its frames", "ann", score, editedByte, {"mismatch", "refused"}, ""},
        {"the right submission, its last byte edited", "ann", score, lastByteEdited, {"mismatch", "refused"}, ""},
        {"the right submission, cut in half", "ann", score, truncated, {"refused"}, ""},
        {"another build's replay", "ann", score, reencoded(game, [](Replay& r) { r.build = "velmor-corvane 0.9 gcc-9"; }),
         {"other-build"}, "another build"},
        {"endless", "ann", score, endless, {"refused"}, "endless"},
        {"its frames end before the game over", "ann", score, noGameOver, {"mismatch", "refused"},
         "before the game over"},
        {"not a replay at all", "ann", score, std::vector<std::uint8_t>(5000, 'A'), {"refused"}, ""},
    };
    auto service = start();
    ASSERT_TRUE(ScoreService::write("ann", score, service->endpoint()));
    ASSERT_TRUE(ScoreService::write("eve", "987654", service->endpoint()));
    std::map<std::string, int> verdicts = {{"verified", 1}, {"mismatch", 0}, {"other-build", 0}, {"refused", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each upload replaces the submission's earlier unproved one.
        ASSERT_EQ(statusOf(upload(*service, c.name, c.score, c.bytes)), 202);
        const Check check = checked(*service, c.name, c.score);
        ++verdicts[check.status];
        EXPECT_THAT(c.statuses, ::testing::Contains(check.status)) << check.reason;
        EXPECT_THAT(check.reason, HasSubstr(c.reason));
        EXPECT_EQ(check.size, std::to_string(c.bytes.size()));
        EXPECT_THAT(pageRowOf(page(*service), c.name), Not(HasSubstr("verified")));
    }
    // None of that spoiled the real replay's chance.
    ASSERT_EQ(statusOf(upload(*service, "ann", score, game)), 202);
    EXPECT_EQ(checked(*service, "ann", score).status, "verified");
    EXPECT_EQ(checked(*service, "eve", "987654").status, "mismatch");
    EXPECT_THAT(pageRowOf(page(*service), "ann"), HasSubstr("verified"));

    // The operator's counters tell the same verdicts, and every upload by its own route.
    std::vector<std::string> expected = {"velmor_requests_total{route=\"upload\",status=\"202\"} " +
                                         std::to_string(std::size(cases) + 1)};
    for (const auto& [verdict, count] : verdicts)
        expected.push_back("velmor_replay_checks_total{verdict=\"" + verdict + "\"} " + std::to_string(count));
    const std::string metrics = metricsShowing(service->adminPort(), expected);
    for (const std::string& line : expected) {
        SCOPED_TRACE(line);
        EXPECT_THAT(metrics, HasSubstr("\n" + line + "\n"));
    }
}

TEST_P(ReplayVerification, UploadsThatCannotBeTakenAreRefusedWithAReasonAndNothingKept) {
    const std::vector<std::uint8_t>& game = annsGame();
    const std::string score = scoreOf(game);
    auto service = start();
    ASSERT_TRUE(ScoreService::write("ann", score, service->endpoint()));
    const std::string head = ScoreService::replayUploadHead("127.0.0.1", "ann", score, game.size());
    const std::string body(game.begin(), game.end());
    const struct {
        const char* what;
        std::string request;
        int status;
    } cases[] = {
        {"no submission of the name", ScoreService::replayUploadHead("127.0.0.1", "zed", score, game.size()) + body, 404},
        {"a score the name never submitted", ScoreService::replayUploadHead("127.0.0.1", "ann", "12", game.size()) + body,
         404},
        {"a name the game cannot make", ScoreService::replayUploadHead("127.0.0.1", "Ann Lee!", score, game.size()) + body,
         400},
        {"no score", "POST " + std::string(replayUploadPath) + "?user=ann HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\n\r\nVCRP",
         400},
        {"no body", ScoreService::replayUploadHead("127.0.0.1", "ann", score, 0), 400},
        {"sent with GET", "GET " + std::string(replayUploadPath) + "?user=ann&punt=" + score + " HTTP/1.1\r\nHost: x\r\n\r\n",
         404},
        {"a body over the limit", ScoreService::replayUploadHead("127.0.0.1", "ann", score, maxReplayUpload + 1) +
                                      std::string(maxReplayUpload + 1, 'x'),
         413},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string reply = rawExchange(service->port(), c.request);
        EXPECT_EQ(statusOf(reply), c.status) << reply.substr(0, 300);
        EXPECT_THAT(reply, Not(HasSubstr(replayQueuedReply)));
    }
    EXPECT_TRUE(replaysOf(*service).empty());
    EXPECT_THAT(table(*service), ::testing::ElementsAre(Row{"ann", score}));
}

TEST_P(ReplayVerification, ReplaysWaitWhileTheToolCannotRunAndAreCheckedAfterARestart) {
    const std::vector<std::uint8_t>& game = annsGame();
    const std::string score = scoreOf(game);
    auto service = start({"--replay-queue", "1"}, (dir.path() / "no-such-tool").string());
    ASSERT_TRUE(ScoreService::write("ann", score, service->endpoint()));
    ASSERT_TRUE(ScoreService::write("bob", "1", service->endpoint()));
    EXPECT_EQ(statusOf(upload(*service, "ann", score, game)), 202);
    // The one place in the queue is taken: the next upload is refused and nothing of it kept.
    const std::string full = upload(*service, "bob", "1", game);
    EXPECT_EQ(statusOf(full), 503) << full;
    EXPECT_THAT(full, HasSubstr("try again later"));
    const auto waiting = replaysOf(*service);
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting.begin()->second.status, "queued");
    // Reads and submissions do not wait for the queue.
    EXPECT_TRUE(ScoreService::write("cyd", "5", service->endpoint()));
    EXPECT_EQ(table(*service).size(), 3u);
    // The worker has tried the tool once it says so; a stop before that would only cut its try
    // short, leaving the replay queued all the same.
    const auto triedUntil = Clock::now() + std::chrono::minutes(2);
    while (readFile(log()).find("cannot run the replay tool") == std::string::npos && Clock::now() < triedUntil)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_THAT(readFile(log()), HasSubstr("cannot run the replay tool"));
    EXPECT_EQ(service->stop(), 0);

    service = start();
    EXPECT_EQ(checked(*service, "ann", score).status, "verified");
}

TEST_P(ReplayVerification, RefusedReplaysKeepTheirVerdictNotTheirBytesAndOneAddressStoresABoundedShare) {
    const std::string junk(maxReplayUpload, 'J');
    const auto uploadFrom = [&](const ScoredProcess& service, const char* from, const std::string& name) {
        return statusOf(rawExchange(service.port(),
                                    ScoreService::replayUploadHead("127.0.0.1", name, "1", junk.size()) + junk, from));
    };
    // What the replays hold in the database just now.
    const auto storedBytes = [&] {
        const char* sum = "SELECT coalesce(sum(length(bytes)), 0) FROM replays";
        if (GetParam() == Store::Postgres) return sqlRows(db(), sum).at(0);
        sqlite3* file = nullptr;
        EXPECT_EQ(sqlite3_open(database().c_str(), &file), SQLITE_OK);
        const std::string value = sqliteValue(file, sum);
        sqlite3_close(file);
        return value;
    };
    constexpr int share = static_cast<int>(scored::replayBytesPerAddress / maxReplayUpload);
    const std::vector<std::string> limits = {"--replay-queue", "1000", "--submit-burst", "1000",
                                             "--submit-per-minute", "100000"};
    {
        // No tool: every upload waits for its check, and its bytes with it.
        auto service = start(limits, (dir.path() / "no-such-tool").string());
        for (int i = 0; i <= share + 1; ++i) ASSERT_TRUE(ScoreService::write("j" + std::to_string(i), "1", service->endpoint()));
        for (int i = 0; i < share; ++i) ASSERT_EQ(uploadFrom(*service, "127.0.0.1", "j" + std::to_string(i)), 202) << i;
        // The address's share is full; another address has a share of its own.
        EXPECT_EQ(uploadFrom(*service, "127.0.0.1", "j" + std::to_string(share)), 429);
        EXPECT_EQ(uploadFrom(*service, "127.0.0.2", "j" + std::to_string(share + 1)), 202);
        EXPECT_EQ(storedBytes(), std::to_string((share + 1) * junk.size()));
        EXPECT_EQ(service->stop(), 0);
    }
    auto service = start(limits);
    for (int i = 0; i <= share + 1; ++i) {
        if (i == share) continue;
        const Check check = checked(*service, "j" + std::to_string(i), "1");
        ASSERT_EQ(check.status, "refused") << i;
        EXPECT_EQ(check.size, std::to_string(junk.size()));
    }
    EXPECT_EQ(storedBytes(), "0");
    // With its refused replays holding nothing, the address may upload again.
    EXPECT_EQ(uploadFrom(*service, "127.0.0.1", "j" + std::to_string(share)), 202);
}

// Reads and submissions made while the service is busy with hostile uploads: each must be
// answered as usual. Returns how many went wrong.
class SteadyClient {
public:
    explicit SteadyClient(const ScoredProcess& service)
        : thread_([this, endpoint = service.endpoint()] {
              for (int i = 0; !stop_; ++i) {
                  char reply[scoreReplySize];
                  if (!ScoreService::read(reply, endpoint) || !std::strstr(reply, "@ann@")) ++failures_;
                  // Signed with fixed padding: the game's client draws it from the game's one
                  // generator, which is not the test's to share between threads.
                  const std::string name = "steady" + std::to_string(i % 5), score = std::to_string(i + 1);
                  if (rawGet(endpoint.port, submissionTarget(name, score, signatureFor(name, score, key)))
                          .find(acceptedWord) == std::string::npos)
                      ++failures_;
                  ++rounds_;
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          }) {}
    ~SteadyClient() { finish(); }
    void finish() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    int failures() const { return failures_; }
    int rounds() const { return rounds_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<int> failures_{0}, rounds_{0};
    std::thread thread_;
};

// 100 MB sent as one upload: cut off at the limit, refused, and never stored.
std::string hugeUpload(int port) {
    const int fd = connectFrom("127.0.0.1", port);
    if (fd < 0) return {};
    const std::size_t size = 100u << 20;
    sendAll(fd, ScoreService::replayUploadHead("127.0.0.1", "ann", "1", size));
    const std::string chunk(1 << 16, 'V');
    std::string reply;
    for (std::size_t sent = 0; sent < size;) {
        const ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0) break;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return reply;
}

TEST_P(ReplayVerification, HugeEndlessAndFuzzedUploadsAreRefusedWhileReadsAndSubmissionsGoOn) {
    const std::vector<std::uint8_t>& game = longerGame();
    const std::string score = scoreOf(game);
    // A check gets two seconds of CPU: a whole real game needs a fraction of that.
    auto service = start({"--replay-queue", "100", "--submit-burst", "1000", "--submit-per-minute", "100000",
                          "--verify-cpu-seconds", "2"});
    ASSERT_TRUE(ScoreService::write("ann", score, service->endpoint()));

    // The corpus: the real replay with bytes flipped, cut, doubled and spliced, and noise. Each is
    // sent for a submission of its own, so none replaces another.
    std::mt19937 random(2026);
    std::vector<std::vector<std::uint8_t>> corpus;
    for (int i = 0; i < 40; ++i) {
        std::vector<std::uint8_t> bytes = game;
        switch (i % 5) {
        case 0:
            for (int flips = 1 + i % 7; flips > 0; --flips) bytes[random() % bytes.size()] ^= 1u << (random() % 8);
            break;
        case 1: bytes.resize(random() % bytes.size()); break;
        case 2: bytes.insert(bytes.end(), game.begin(), game.end()); break;
        case 3: bytes[4 + random() % 8] = static_cast<std::uint8_t>(0x80 | random()); break; // a header varint runs on
        default:
            bytes.resize(1 + random() % 4096);
            for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
        }
        if (bytes.empty()) bytes.push_back('V');
        corpus.push_back(std::move(bytes));
    }
    // Paused at once and never resumed: within the limits on play and frames (17 minutes at 1,000
    // frames a second), but far more frames than the CPU time allows.
    corpus.push_back(reencoded(game, [](Replay& r) {
        const std::uint16_t heldC = 1u << 5, pressedC = 1u << (replayKeyCount + 5);
        r.frames.assign(1'000'000, ReplayFrame{1, 1000, heldC});
        r.frames[0].keys = heldC | pressedC;
    }));

    SteadyClient steady(*service);
    const std::string huge = hugeUpload(service->port());
    EXPECT_THAT(huge, Not(HasSubstr(replayQueuedReply)));
    if (!huge.empty()) {
        EXPECT_EQ(statusOf(huge), 413) << huge.substr(0, 200);
    }
    for (std::size_t i = 0; i < corpus.size(); ++i) {
        const std::string name = "fuzz" + std::to_string(i);
        ASSERT_TRUE(ScoreService::write(name, score, service->endpoint()));
        const std::string reply = upload(*service, name, score, corpus[i]);
        EXPECT_EQ(statusOf(reply), 202) << name << ": " << reply.substr(0, 300);
    }
    std::map<std::string, int> verdicts;
    for (std::size_t i = 0; i < corpus.size(); ++i) {
        const Check check = checked(*service, "fuzz" + std::to_string(i), score);
        SCOPED_TRACE("fuzz" + std::to_string(i) + ": " + check.status + " " + check.reason);
        ++verdicts[check.status];
        EXPECT_THAT(check.status, AnyOf("refused", "mismatch", "other-build"));
        EXPECT_FALSE(check.reason.empty());
    }
    steady.finish();
    EXPECT_GT(steady.rounds(), 0);
    EXPECT_EQ(steady.failures(), 0);
    EXPECT_THAT(checked(*service, "fuzz" + std::to_string(corpus.size() - 1), score).reason, HasSubstr("CPU time"));
    for (const auto& [status, count] : verdicts) std::printf("%s: %d\n", status.c_str(), count);
    // Still serving, and the huge upload left nothing behind.
    EXPECT_THAT(table(*service), ::testing::Contains(Row{"ann", score}));
    EXPECT_EQ(replaysOf(*service).count({"ann", "1"}), 0u);
    EXPECT_EQ(service->stop(), 0);
}

TEST_P(ReplayVerificationSqlite, DatabaseOfTheLastVersionIsUpgradedInPlaceWithEveryRowUnverified) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, R"sql(
        CREATE TABLE submissions (id INTEGER PRIMARY KEY, name TEXT NOT NULL, score INTEGER NOT NULL,
                                  submitted_at INTEGER NOT NULL, address TEXT NOT NULL DEFAULT '');
        CREATE TABLE best_scores (name TEXT PRIMARY KEY, score INTEGER NOT NULL,
                                  submission_id INTEGER NOT NULL REFERENCES submissions(id));
        CREATE INDEX best_scores_rank ON best_scores (score DESC, submission_id ASC);
        CREATE INDEX submissions_by_name ON submissions (name);
        CREATE TABLE blocked_addresses (address TEXT PRIMARY KEY, blocked_at INTEGER NOT NULL);
        INSERT INTO submissions VALUES (1, 'old', 700, 0, '127.0.0.1');
        INSERT INTO best_scores VALUES ('old', 700, 1);
        PRAGMA user_version = 2;
    )sql", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    auto service = start();
    EXPECT_THAT(table(*service), ::testing::ElementsAre(Row{"old", "700"}));
    EXPECT_THAT(pageRowOf(page(*service), "old"), Not(HasSubstr("verified")));
    EXPECT_EQ(statusOf(upload(*service, "old", "700", std::vector<std::uint8_t>(10, 'A'))), 202);
    EXPECT_EQ(checked(*service, "old", "700").status, "refused");
    service->stop();
    ASSERT_EQ(sqlite3_open(database().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(statement, 0), scored::schemaVersion());
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

// The game itself: its name entry submits and then uploads its replay, which the service verifies.
class GameUpload : public ::testing::Test {
protected:
    void TearDown() override { unsetenv("VELMOR_SCORE_SERVICE"); }

    // Plays a game that is given up, then types the name "a" and confirms it; where the game
    // then sends its score is the service at port.
    void playAndConfirm(int port, std::int32_t& score) {
        const std::string endpoint = "127.0.0.1:" + std::to_string(port);
        setenv("VELMOR_SCORE_SERVICE", endpoint.c_str(), 1);
        vctest::HeadlessGame game{vctest::GameStart{}};
        ReplayRecorder recorder;
        World& w = game.world();
        w.replayRecorder = &recorder;
        game.frames(130, 16);
        game.tap(KeyX);
        game.frame(16);
        while (w.gameState != GameState::Play) game.frame(16);
        game.frames(300, 16);
        game.tap(KeyEscape);
        for (int i = 0; i < 5000 && w.gameState != GameState::GameOver; ++i) game.frame(16);
        ASSERT_EQ(w.gameState, GameState::GameOver);
        score = static_cast<std::int32_t>(w.score);
        w.nameCursor = 0;
        w.playerName[0] = 0;
        // "a", then Up and Left to the OK cell, and X.
        for (int k : {KeyX, KeyUp, KeyLeft, KeyX}) {
            game.tap(k);
            game.frame(16);
        }
        EXPECT_EQ(w.gameState, GameState::Menu);
        EXPECT_EQ(w.score, 0.0);
        EXPECT_STREQ(w.playerName, "a");
        game.frames(3, 16); // and the game goes on
        EXPECT_EQ(w.gameState, GameState::Menu);
    }
    TempDir dir;
};

TEST_F(GameUpload, NameEntrySubmitsThenUploadsTheReplayWhichVerifies) {
    ScoredProcess service(dir.path() / "scores.sqlite3", dir.path() / "scored.log", key,
                          {"--replay-tool", replayTool, "--admin-listen", "127.0.0.1:0"});
    ASSERT_TRUE(service.started());
    std::int32_t score = 0;
    playAndConfirm(service.port(), score);
    EXPECT_EQ(checked(service, "a", std::to_string(score)).status, "verified") << readFile(dir.path() / "scored.log");
    // The replay came after the submission it proves.
    const std::string log = readFile(dir.path() / "scored.log");
    EXPECT_LT(log.find("stored submission"), log.find("queued replay"));
}

TEST_F(GameUpload, RefusedUploadChangesNothingThePlayerSees) {
    // The only place in the queue is taken and the tool cannot run: the game's upload is refused.
    ScoredProcess service(dir.path() / "scores.sqlite3", dir.path() / "scored.log", key,
                          {"--replay-tool", (dir.path() / "none").string(), "--replay-queue", "1", "--admin-listen",
                           "127.0.0.1:0"});
    ASSERT_TRUE(service.started());
    ASSERT_TRUE(ScoreService::write("first", "1", service.endpoint()));
    ASSERT_EQ(statusOf(upload(service, "first", "1", annsGame())), 202);
    std::int32_t score = 0;
    playAndConfirm(service.port(), score);
    // The request's line is written once its reply has gone.
    const std::string line = "POST " + std::string(replayUploadPath) + " user=a punt=" + std::to_string(score) + " -> 503";
    EXPECT_THAT(fileShowing(dir.path() / "scored.log", line), HasSubstr(line));
    EXPECT_EQ(replaysOf(service).count({"a", std::to_string(score)}), 0u);
}

} // namespace
} // namespace vc
