#pragma once
// One fighter of a level as the compiler handles it; the same fields, in the same order, as an
// entry of the binary level file.
#include <cstdint>
#include <vector>

namespace levelc {

struct Entry {
    float x = 0;
    float mark = 0;
    std::int8_t kind = 0;
};

using Entries = std::vector<Entry>;

} // namespace levelc
