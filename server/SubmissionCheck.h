#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vc::scored {

// Why a submission is refused; Accepted when it may be stored.
enum class Verdict { Accepted, BadName, BadScore, BadSignature };

struct CheckedSubmission {
    Verdict verdict = Verdict::BadName;
    std::int64_t score = 0;
};

constexpr std::size_t maxNameLength = 12;
constexpr std::size_t maxScoreDigits = 11;
constexpr std::int64_t maxScore = 2147483647; // the game keeps scores as 32-bit integers
constexpr std::size_t minSignatureLength = 60;
constexpr std::size_t maxSignatureLength = 256;

bool validName(std::string_view name);

// user and punt as received (decoded); val must be the game's signature of user + punt.
CheckedSubmission checkSubmission(std::string_view user, std::string_view punt, std::string_view val,
                                  std::string_view key);

// The reason given to the client; none of them contains the acceptance word.
const char* refusalText(Verdict verdict);

} // namespace vc::scored
