/*
 * Converts between a fighter kind number and its text in both directions, using two five-entry
 * tables. A kind is the gun index times 5 plus the pattern index, so 7 is "bob:single". Whatever
 * kindName writes for kinds 0 to 23, kindFromName reads back to the same number.
 */
#include "KindNames.h"

#include <cstdlib>

namespace levelc {
namespace {

// kind mod 5
const char* const patternNames[] = {"straight", "sweep", "bob", "weave", "hunter"};
// kind div 5; the first and the last series carry no gun.
const char* const gunNames[] = {"", "single", "twin", "triple", "decoy"};

constexpr int patternCount = 5;
constexpr int gunCount = 5;

} // namespace

std::optional<std::int8_t> kindFromName(const std::string& name) {
    if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos) {
        // The length limit keeps atoi in range. "07" is read as 7, but "007" is refused.
        if (name.size() > 2) return std::nullopt;
        const int kind = std::atoi(name.c_str());
        if (kind >= fighterKindCount) return std::nullopt;
        return static_cast<std::int8_t>(kind);
    }
    const std::size_t colon = name.find(':');
    const std::string pattern = name.substr(0, colon);
    const std::string gun = colon == std::string::npos ? "" : name.substr(colon + 1);
    // An empty gun would match index 0 of gunNames, so "bob:" would otherwise pass as "bob".
    if (colon != std::string::npos && gun.empty()) return std::nullopt;
    for (int p = 0; p < patternCount; ++p) {
        if (pattern != patternNames[p]) continue;
        for (int g = 0; g < gunCount; ++g) {
            if (gun != gunNames[g]) continue;
            const int kind = g * patternCount + p;
            // Only "hunter:decoy" gets here with too high a number: 4 * 5 + 4 = 24.
            if (kind >= fighterKindCount) return std::nullopt;
            return static_cast<std::int8_t>(kind);
        }
    }
    return std::nullopt;
}

std::string kindName(std::int8_t kind) {
    if (kind < 0 || kind >= fighterKindCount) return std::to_string(kind);
    std::string name = patternNames[kind % patternCount];
    const char* gun = gunNames[kind / patternCount];
    if (*gun) name += std::string(":") + gun;
    return name;
}

} // namespace levelc
