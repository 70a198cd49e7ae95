#pragma once
#include "store/ScoreStore.h"

#include <string>
#include <string_view>
#include <vector>

namespace vc::scored {

// The game's table format: "@" name "@" score "@" per row, nothing else.
std::string tableBody(const std::vector<ScoreRow>& rows);

// The public page for browsers.
std::string scorePage(const std::vector<ScoreRow>& rows);

std::string htmlEscape(std::string_view text);

} // namespace vc::scored
