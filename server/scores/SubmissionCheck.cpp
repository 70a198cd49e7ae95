/*
 * Decides whether a submitted score may be stored. The name, the score and the shape of the
 * signature are checked first, then the signature is compared with the one computed from the
 * received text, and last the score is held against the plausible limit. The first check that
 * fails sets the verdict, which refusalText turns into the client's answer.
 */
#include "scores/SubmissionCheck.h"

#include "persist/Rc4Digits.h"

#include <charconv>

namespace vc::scored {

bool validName(std::string_view name) {
    if (name.empty() || name.size() > maxNameLength) return false;
    // Explicit ranges keep the answer independent of the locale; capitals are refused, not
    // lowered.
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) return false;
    return true;
}

namespace {

// True for empty text, so callers check the length themselves.
bool allDigits(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// Compares without an early exit, so the time taken says nothing about how much matched.
bool samePrefix(std::string_view text, std::string_view prefix) {
    // Keeps text[i] within range below; characters of text after the prefix are not compared.
    if (text.size() < prefix.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        difference |= static_cast<unsigned char>(text[i] ^ prefix[i]);
    return difference == 0;
}

} // namespace

bool parseWhole(std::string_view text, std::int64_t least, std::int64_t most, std::int64_t& value) {
    // Digits first: from_chars alone would take a sign.
    if (text.empty() || !allDigits(text)) return false;
    // A number too large for 64 bits fails here and leaves value alone, but one merely outside
    // least to most has already been written to value when the result is false.
    const auto [at, failed] = std::from_chars(text.data(), text.data() + text.size(), value);
    return failed == std::errc() && value >= least && value <= most;
}

std::int64_t scoreOf(std::string_view punt) {
    std::int64_t score = 0;
    // The length limit counts leading zeros: "00000000042" is 42, while one more zero makes it -1.
    // No real score can be -1, as the range starts at 0.
    return punt.size() <= maxScoreDigits && parseWhole(punt, 0, maxScore, score) ? score : -1;
}

CheckedSubmission checkSubmission(std::string_view user, std::string_view punt, std::string_view val,
                                  std::string_view key, std::int64_t plausibleScore) {
    CheckedSubmission result;
    if (!validName(user)) {
        result.verdict = Verdict::BadName;
        return result;
    }
    const std::int64_t score = scoreOf(punt);
    if (score < 0) {
        result.verdict = Verdict::BadScore;
        return result;
    }
    if (val.size() < minSignatureLength || val.size() > maxSignatureLength || !allDigits(val)) {
        result.verdict = Verdict::BadSignature;
        return result;
    }
    // The signature covers punt as received, not the parsed number, so leading zeros count.
    std::string text(user);
    text += punt;
    if (!samePrefix(val, rc4Digits(text, key))) {
        result.verdict = Verdict::BadSignature;
        return result;
    }
    result.score = score;
    // The limit itself is still accepted: with 10000000, a score of 10000001 is the first
    // Implausible one.
    result.verdict = score > plausibleScore ? Verdict::Implausible : Verdict::Accepted;
    return result;
}

const char* refusalText(Verdict verdict) {
    switch (verdict) {
    case Verdict::Accepted: return "";
    // The numbers in these texts repeat maxNameLength, maxScoreDigits and maxScore and must change
    // with them.
    case Verdict::BadName: return "refused: the name must be 1 to 12 characters of a-z 0-9 _ -\n";
    case Verdict::BadScore: return "refused: the score must be 1 to 11 digits and at most 2147483647\n";
    case Verdict::BadSignature: return "refused: the signature does not match\n";
    case Verdict::Implausible: return "refused: the score is more than a game reaches\n";
    }
    return "refused\n";
}

} // namespace vc::scored
