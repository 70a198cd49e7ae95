#pragma once
// Reading one of the game's asset files whole, for the checks and decoders that look at its bytes
// before the engine does.
#include <cstddef>
#include <cstdio>

namespace vc {

// Bytes: std::string or std::vector<std::uint8_t>. False when the file cannot be opened or read,
// or is larger than maxBytes; bytes then holds nothing useful.
template <typename Bytes>
bool readAssetFile(const char* path, long maxBytes, Bytes& bytes) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    ok = ok && size >= 0 && size <= maxBytes && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    return ok;
}

} // namespace vc
