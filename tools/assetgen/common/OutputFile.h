#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace assetkit {

// Writes the bytes to path (creating parent folders) unless the file already holds exactly
// these bytes, so an unchanged asset keeps its time stamp. Throws std::runtime_error on failure.
void writeFileIfChanged(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace assetkit
