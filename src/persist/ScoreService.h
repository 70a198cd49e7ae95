#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vc {

// Build settings of the online score service (CMake: VELMOR_SCORE_HOST, VELMOR_SCORE_PORT,
// VELMOR_SCORE_PAGE); an empty host sets up no online table. The submission key is compiled in
// masked and only unmasked while signing.
extern const char* const scoreServiceHost;
extern const int scoreServicePort;
extern const char* const scorePageAddress;

// Where one exchange goes and how long it may take. The Host header carries `host`; an empty
// host means that no online table is set up, and no exchange is tried.
struct ScoreServiceEndpoint {
    std::string host;
    int port = 80;
    int connectTimeoutMs = 3000; // a dead address must not freeze the game
    int totalTimeoutMs = 5000;   // nor a service that accepts and never answers
    std::string pageAddress;     // the table's public page, shown when it cannot be fetched
};

// Where the game finds the online table, the first of these that names a valid one:
// the environment variable VELMOR_SCORE_SERVICE=host:port (the launcher's --score-service sets
// it); a line "score-service = host:port" in the file "online.conf" in the game's folder (with
// "score-page = URL" for the page, else the service's own root page); the build settings.
// Anything malformed is passed over, never trusted.
constexpr const char* scoreServiceVariable = "VELMOR_SCORE_SERVICE";
constexpr const char* onlineConfigFileName = "online.conf";
constexpr const char* onlineConfigServiceKey = "score-service";
constexpr const char* onlineConfigPageKey = "score-page";
constexpr std::size_t maxScoreHostLength = 253;
constexpr std::size_t maxScorePageLength = 200;
ScoreServiceEndpoint scoreServiceEndpoint();
// "host:port" with a DNS-style host and a port of 1 to 65535; false leaves endpoint as it was.
bool parseScoreServiceAddress(std::string_view text, ScoreServiceEndpoint& endpoint);
// The lines of online.conf: "key = value", "#" starts a comment, unknown keys and other lines
// are passed over. False (endpoint unchanged) unless a valid score-service line is there.
bool parseOnlineConfig(std::string_view text, ScoreServiceEndpoint& endpoint);

// The size of the reply buffer of `read`; the reply is always NUL-terminated inside it.
constexpr std::size_t scoreReplySize = 10000;

namespace ScoreService {

// Fetches the online table into reply (raw HTTP response, headers included, NUL-terminated).
// True when the service was reached, took the request and started answering.
bool read(char (&reply)[scoreReplySize], const ScoreServiceEndpoint& endpoint = scoreServiceEndpoint());

// Submits a finished game's name and score text, signed with the submission key.
// True only when the service's reply contains its acceptance word.
bool write(std::string_view name, std::string_view scoreText,
           const ScoreServiceEndpoint& endpoint = scoreServiceEndpoint());

// Sends the replay of a game whose submission the service has just accepted, for the service to
// re-play and mark the score verified. True when the service queued it. Bounded in time like the
// other exchanges; a replay over the upload limit is not sent.
bool uploadReplay(std::string_view name, std::string_view scoreText, const std::vector<std::uint8_t>& replay,
                  const ScoreServiceEndpoint& endpoint = scoreServiceEndpoint());

// The signature of text under key: RC4 digits of text, then random padding to 60 characters.
void rc4(std::string_view text, std::string_view key, std::string& out);

// The pieces of text between separators: k separators give k + 1 pieces.
std::vector<std::string> explode(char separator, std::string_view text);

bool contains(std::string_view pattern, std::string_view text);

// The exact request bytes of both exchanges.
std::string tableRequest(std::string_view host);
std::string submissionRequest(std::string_view host, std::string_view name, std::string_view scoreText,
                              std::string_view signature);
// The upload's request line and headers; the replay's bytes follow them.
std::string replayUploadHead(std::string_view host, std::string_view name, std::string_view scoreText,
                             std::size_t replaySize);

// Bytes outside a-z 0-9 _ - become %XX, so a hand-edited name cannot break the request line.
std::string percentEncode(std::string_view text);

} // namespace ScoreService
} // namespace vc
