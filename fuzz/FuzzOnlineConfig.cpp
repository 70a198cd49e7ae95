// The online table's address from hostile text, as online.conf or VELMOR_SCORE_SERVICE bring it:
// never a crash, and whatever is taken is a host the request's Host line can carry (letters,
// digits, dots, dashes, underscores), a port of 1 to 65535 and a printable page address; what is
// refused leaves the endpoint as it was.
//
// Input: the text of online.conf; the same bytes are also tried as the variable's value.
#include "FuzzSupport.h"

#include "persist/ScoreService.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool hostFits(const std::string& host) {
    if (host.empty() || host.size() > vc::maxScoreHostLength) return false;
    for (char c : host)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
              c == '_'))
            return false;
    return true;
}

void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "online config: %s\n", what);
    std::abort();
}

void checkTaken(const vc::ScoreServiceEndpoint& endpoint) {
    require(hostFits(endpoint.host), "a host the Host line cannot carry");
    require(endpoint.port >= 1 && endpoint.port <= 65535, "a port out of range");
    for (char c : endpoint.pageAddress) require(c > ' ' && c <= '~', "an unprintable page address");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vc::ScoreServiceEndpoint endpoint;
    endpoint.host = "untouched";
    endpoint.port = 7;
    if (vc::parseOnlineConfig(text, endpoint)) {
        checkTaken(endpoint);
        require(!endpoint.pageAddress.empty(), "no page address");
    } else {
        require(endpoint.host == "untouched" && endpoint.port == 7, "a refused file changed the endpoint");
    }
    vc::ScoreServiceEndpoint fromVariable;
    if (vc::parseScoreServiceAddress(text, fromVariable)) checkTaken(fromVariable);
    else require(fromVariable.host.empty() && fromVariable.port == 80, "a refused address changed the endpoint");
    return 0;
}
