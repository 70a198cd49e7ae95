/*
 * Settles which online table the game talks to and vets the addresses given at run time.
 * scoreServiceEndpoint tries the environment variable, then the config file, then the build
 * settings, returning at the first that serves. Both run-time sources pass through
 * parseScoreServiceAddress, which writes host and port only once both are accepted, so a refused
 * source leaves the endpoint untouched for the next.
 */
#include "persist/ScoreService.h"

#include "ScoreServiceSettings.h"
#include "persist/SaveFiles.h"

#include <cstdlib>
#include <string>

namespace vc {

const char* const scoreServiceHost = VELMOR_SCORE_HOST;
const int scoreServicePort = VELMOR_SCORE_PORT;
const char* const scorePageAddress = VELMOR_SCORE_PAGE;

namespace {

bool parsePort(std::string_view text, int& port) {
    if (text.empty()) return false;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
        // Checked after each digit, so a long run of digits cannot overflow value: "65536" stops
        // at 6553 * 10 + 6.
        if (value > 65535) return false;
    }
    if (value == 0) return false;
    port = static_cast<int>(value);
    return true;
}

// A host name or IPv4 address as DNS spells it: it goes into the request's Host line, so
// nothing else (spaces, line ends, slashes) may pass.
bool validHost(std::string_view host) {
    if (host.empty() || host.size() > maxScoreHostLength) return false;
    for (char c : host) {
        const bool fits = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '-' || c == '_';
        if (!fits) return false;
    }
    return true;
}

// The player is sent there to look the table up: printable, no spaces, of a size a line shows.
bool validPage(std::string_view page) {
    if (page.empty() || page.size() > maxScorePageLength) return false;
    // Bytes above 127 fail whether char is signed (negative, so below the space) or unsigned
    // (above '~').
    for (char c : page)
        if (c <= ' ' || c > '~') return false;
    return true;
}

// The result is a view into text and lives no longer than it does. Dropping a trailing '\r' lets
// files with CRLF line ends parse.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// The page of a service found at run time: velmor-scored serves it at its root.
std::string pageOf(const ScoreServiceEndpoint& endpoint) {
    std::string page = "http://" + endpoint.host;
    if (endpoint.port != 80) page += ":" + std::to_string(endpoint.port);
    return page + "/";
}

} // namespace

bool parseScoreServiceAddress(std::string_view text, ScoreServiceEndpoint& endpoint) {
    // Splits at the last colon: "a:b:80" leaves "a:b" as the host, which validHost refuses for its
    // colon.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    const std::string_view host = text.substr(0, colon);
    int port = 0;
    if (!validHost(host) || !parsePort(text.substr(colon + 1), port)) return false;
    endpoint.host = std::string(host);
    endpoint.port = port;
    return true;
}

bool parseOnlineConfig(std::string_view text, ScoreServiceEndpoint& endpoint) {
    // Lines are gathered in a copy, so the caller's endpoint stays unchanged when no valid service
    // line turns up.
    ScoreServiceEndpoint found = endpoint;
    bool named = false;
    std::string page;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::size_t hash = line.find('#');
        if (hash != std::string_view::npos) line = line.substr(0, hash);
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = trimmed(line.substr(0, equals));
        const std::string_view value = trimmed(line.substr(equals + 1));
        if (key == onlineConfigServiceKey && parseScoreServiceAddress(value, found)) named = true;
        // The last page line wins; an invalid one clears an earlier page, which brings back the
        // root page below.
        if (key == onlineConfigPageKey) page = validPage(value) ? std::string(value) : std::string();
    }
    if (!named) return false;
    // Chosen after the loop because the page line may come before the service line, and pageOf
    // needs the final host and port.
    found.pageAddress = page.empty() ? pageOf(found) : page;
    endpoint = found;
    return true;
}

ScoreServiceEndpoint scoreServiceEndpoint() {
    ScoreServiceEndpoint endpoint;
    if (const char* override = std::getenv(scoreServiceVariable)) {
        if (parseScoreServiceAddress(override, endpoint)) {
            endpoint.pageAddress = pageOf(endpoint);
            return endpoint;
        }
    }
    std::string config;
    if (readSaveFile(onlineConfigFileName, config) == SaveFileRead::Read && parseOnlineConfig(config, endpoint)) return endpoint;
    endpoint.host = scoreServiceHost;
    endpoint.port = scoreServicePort;
    // Must come before pageOf, which would build an address without a host.
    if (endpoint.host.empty()) return endpoint; // no online table set up
    endpoint.pageAddress = *scorePageAddress ? scorePageAddress : pageOf(endpoint);
    return endpoint;
}

} // namespace vc
