#pragma once
// Names of the 24 fighter kinds in level sources: "<pattern>" or "<pattern>:<gun>", or the kind
// number itself. The pattern is the kind mod 5, the gun the kind div 5.
#include <cstdint>
#include <optional>
#include <string>

namespace levelc {

constexpr int fighterKindCount = 24;

std::optional<std::int8_t> kindFromName(const std::string& name);
// The name of a fighter kind; any other kind is written as its number.
std::string kindName(std::int8_t kind);

} // namespace levelc
