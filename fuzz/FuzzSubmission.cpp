// The score service's checks of a submission from hostile parameters, and what an accepted one
// becomes: the game's table body (which the client splits at '@' back into the same name and
// score) and the public page.
//
// Input: four fields separated by NUL bytes: user, punt, val, key. When val is empty the
// harness signs the submission itself (the key's own signature), so accepted paths are reached.
#include "FuzzSupport.h"

#include "scores/ScorePage.h"
#include "scores/SubmissionCheck.h"
#include "persist/Rc4Digits.h"
#include "persist/ScoreProtocol.h"
#include "persist/ScoreService.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string_view> fields(std::string_view input) {
    std::vector<std::string_view> out;
    for (int i = 0; i < 3; ++i) {
        const std::size_t at = input.find('\0');
        out.push_back(input.substr(0, at));
        input = at == std::string_view::npos ? std::string_view() : input.substr(at + 1);
    }
    out.push_back(input);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vc::scored;
    const auto parts = fields(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string_view user = parts[0], punt = parts[1], key = parts[3];
    std::string val(parts[2]);
    if (val.empty()) {
        val = vc::rc4Digits(std::string(user) + std::string(punt), key);
        while (val.size() < minSignatureLength) val += '7';
    }

    // Whatever a name holds, escaped it carries no markup.
    VCFUZZ_CHECK(htmlEscape(user).find_first_of("<>\"'") == std::string::npos);

    const CheckedSubmission checked = checkSubmission(user, punt, val, key);
    const std::string refusal = refusalText(checked.verdict);
    VCFUZZ_CHECK(refusal.find(vc::scoreAcceptedWord) == std::string::npos);
    if (checked.verdict != Verdict::Accepted) {
        VCFUZZ_CHECK(!refusal.empty());
        return 0;
    }
    VCFUZZ_CHECK(validName(user));
    VCFUZZ_CHECK(checked.score >= 0 && checked.score <= maxScore);
    VCFUZZ_CHECK(std::to_string(checked.score) == std::string(punt).erase(0, std::min(punt.find_first_not_of('0'), punt.size() - 1)));

    // One row as the table sends it, read as the game reads it.
    const std::vector<ScoreRow> rows = {{std::string(user), checked.score}};
    const auto pieces = vc::ScoreService::explode('@', tableBody(rows));
    VCFUZZ_CHECK(pieces.size() == 4);
    VCFUZZ_CHECK(pieces[1] == user && pieces[2] == std::to_string(checked.score));

    // The page shows the name.
    const std::string page = scorePage(rows);
    VCFUZZ_CHECK(page.find(htmlEscape(user)) != std::string::npos);
    return 0;
}
