#include "persist/Rc4Digits.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace vc {

std::string rc4Digits(std::string_view text, std::string_view key) {
    std::array<std::uint8_t, 256> s{};
    for (int i = 0; i < 256; ++i) s[i] = static_cast<std::uint8_t>(i);
    unsigned j = 0;
    for (unsigned i = 0; i < 256; ++i) {
        // An empty key would divide by zero; it schedules as all-zero key bytes instead.
        const unsigned keyByte = key.empty() ? 0u : static_cast<std::uint8_t>(key[i % key.size()]);
        j = (j + s[i] + keyByte) % 256;
        std::swap(s[i], s[j]);
    }

    std::string out;
    out.reserve(text.size() * 3);
    unsigned i = 0;
    j = 0;
    for (char c : text) {
        i = (i + 1) % 256;
        j = (j + s[i]) % 256;
        std::swap(s[i], s[j]);
        const unsigned k = s[(s[i] + s[j]) % 256];
        out += std::to_string(static_cast<std::uint8_t>(c) ^ k);
    }
    // The key schedule is as secret as the key; volatile keeps the wipe from being optimised away.
    volatile std::uint8_t* state = s.data();
    for (std::size_t n = 0; n < s.size(); ++n) state[n] = 0;
    return out;
}

} // namespace vc
