/*
 * Compares the new bytes with the current file, and on a difference writes a temporary file and
 * renames it over the target.
 */
#include "OutputFile.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace assetkit {

void writeFileIfChanged(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    // A bare file name has no parent, and there is then no folder to create.
    if (target.has_parent_path()) fs::create_directories(target.parent_path());
    {
        std::ifstream existing(target, std::ios::binary);
        if (existing) {
            std::vector<std::uint8_t> old((std::istreambuf_iterator<char>(existing)), std::istreambuf_iterator<char>());
            if (old == bytes) return;
        }
    }
    // Sits beside the target so the rename stays on one file system; the inner scope closes the
    // stream first.
    const fs::path temporary = target.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("cannot write " + temporary.string());
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + temporary.string());
    }
    fs::rename(temporary, target);
}

} // namespace assetkit
