#pragma once
#include <string>
#include <string_view>

namespace vc {

// The signed part of a score submission: each byte of text XORed with the RC4 key stream of key,
// written as a decimal number 0..255 without leading zeros or separators. The game appends
// random padding to this; the score service recomputes it to check a submission. Both sides
// call this one routine so they cannot drift apart.
std::string rc4Digits(std::string_view text, std::string_view key);

} // namespace vc
