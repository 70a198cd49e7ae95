#pragma once
// Working folders and level-file bytes for the level tests.
#include "TempDir.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

namespace vc::test {

// Makes an existing folder the working folder while the object lives.
class WorkDirScope {
public:
    explicit WorkDirScope(const std::filesystem::path& path) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~WorkDirScope() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }
    WorkDirScope(const WorkDirScope&) = delete;
    WorkDirScope& operator=(const WorkDirScope&) = delete;

private:
    std::filesystem::path previous_;
};

// A fresh temporary folder that is the working folder while the object lives; removed afterwards.
class TempWorkDir {
public:
    const std::filesystem::path& path() const { return path_; }

private:
    vctest::TempDir temp_;
    std::filesystem::path path_{temp_.path()};
    WorkDirScope inside_{path_};
};

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    vctest::writeFileBytes(path.string(), bytes);
}

inline std::string readFile(const std::filesystem::path& path) { return vctest::readFileBytes(path.string()); }

// Little-endian building blocks of a level file.
inline void appendS32(std::string& bytes, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((bits >> shift) & 0xFF));
}

inline void appendF32(std::string& bytes, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    appendS32(bytes, static_cast<std::int32_t>(bits));
}

inline void appendEntry(std::string& bytes, float x, float mark, std::int8_t kind) {
    appendF32(bytes, x);
    appendF32(bytes, mark);
    bytes.push_back(static_cast<char>(kind));
}

} // namespace vc::test
