#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vc::scored {

// Why a submission is refused; Accepted when it may be stored.
enum class Verdict { Accepted, BadName, BadScore, BadSignature, Implausible };

struct CheckedSubmission {
    Verdict verdict = Verdict::BadName;
    std::int64_t score = 0;
};

constexpr std::size_t maxNameLength = 12;
constexpr std::size_t maxScoreDigits = 11;
constexpr std::int64_t maxScore = 2147483647; // the game keeps scores as 32-bit integers
// The most a real game is taken to reach. A won game with its three bosses scores a few hundred
// thousand: about 62.5 points a second of play (double in power time), 1000 a fighter, 100 a
// boss hit (some 1000 hits a boss), 2000 or 5000 a pickup. The level tables hold at most 400
// fighters a stage: every one of them shot, three bosses and an hour of play all in power time
// still stay under three million. Ten million leaves a wide margin for play better than
// anyone's, and keeps the table's top out of a forger's easy reach of two billion.
constexpr std::int64_t defaultPlausibleScore = 10000000;
constexpr std::size_t minSignatureLength = 60;
constexpr std::size_t maxSignatureLength = 256;

bool validName(std::string_view name);
// A whole number in decimal digits only (no sign, no space) from least to most: the service's one
// reading of a number, in a query, on its command line or in the replay tool's report.
bool parseWhole(std::string_view text, std::int64_t least, std::int64_t most, std::int64_t& value);
// The score a "punt" value names; -1 when it names none.
std::int64_t scoreOf(std::string_view punt);

// user and punt as received (decoded); val must be the game's signature of user + punt, and a
// signed score above plausibleScore is refused as Implausible.
CheckedSubmission checkSubmission(std::string_view user, std::string_view punt, std::string_view val,
                                  std::string_view key, std::int64_t plausibleScore = maxScore);

// The reason given to the client; none of them contains the acceptance word.
const char* refusalText(Verdict verdict);

} // namespace vc::scored
