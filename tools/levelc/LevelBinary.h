#pragma once
// The game's binary level file: "EEE", s32 N, then N x (f32 x, f32 mark, s8 kind), little-endian.
#include "LevelEntryData.h"

#include <string>

namespace levelc {

std::string encodeLevel(const Entries& entries);

struct DecodeResult {
    bool ok = false;
    Entries entries;
    std::string error;
};

// Strict: the file must hold exactly the entries it announces.
DecodeResult decodeLevel(const std::string& bytes);

} // namespace levelc
