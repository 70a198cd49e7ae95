/*
 * Gives tests a scratch working folder and writes and reads level files byte for byte. The working
 * folder belongs to the whole process, so the two scope classes must be nested: each remembers the
 * folder it found and returns to it, which works only if the last one made is the first destroyed.
 * The append functions build on each other, from integer to float to whole entry, so the byte
 * order is set in one place.
 */
#pragma once
// A fresh temporary folder that is the working folder while the object lives; removed afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

namespace vc::test {

class TempWorkDir {
public:
    TempWorkDir() : previous_(std::filesystem::current_path()) {
        // mkdtemp replaces the X's in this string with the name it made, so the buffer must be
        // writable and path_ is taken from it afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "velmor-levels-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        std::filesystem::current_path(path_);
    }
    ~TempWorkDir() {
        std::error_code ignored;
        // Leaves the folder before removing it, so the process does not stay in a deleted one. The
        // error_code overloads report failures without throwing, which a destructor must not do.
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempWorkDir(const TempWorkDir&) = delete;
    TempWorkDir& operator=(const TempWorkDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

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

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty string, the same as an empty file.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Little-endian building blocks of a level file.
inline void appendS32(std::string& bytes, std::int32_t value) {
    // Shifting the unsigned form is well defined for negative values too: -1 becomes FF FF FF FF
    // and 3 becomes 03 00 00 00.
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((bits >> shift) & 0xFF));
}

inline void appendF32(std::string& bytes, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    appendS32(bytes, static_cast<std::int32_t>(bits));
}

// Written field by field, an entry is 9 bytes with no padding, whatever the layout of the struct
// in memory.
inline void appendEntry(std::string& bytes, float x, float mark, std::int8_t kind) {
    appendF32(bytes, x);
    appendF32(bytes, mark);
    bytes.push_back(static_cast<char>(kind));
}

} // namespace vc::test
