/*
 * Gives a test its own folder and moves the process into it, then undoes both, and reads and
 * writes whole files as raw bytes.
 */
#include "TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace vctest {

namespace fs = std::filesystem;

TempDir::TempDir() {
    // mkdtemp replaces the six X in place, so it needs a writable string, which then holds the
    // real path.
    std::string pattern = (fs::temp_directory_path() / "velmor-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Links are removed without following them, so the game's own resources and levels survive.
    fs::remove_all(dir, ignored);
}

GameWorkingDir::GameWorkingDir() : previous(fs::current_path().string()) {
    const fs::path game(VELMOR_GAME_DIR);
    fs::create_directory_symlink(game / "resources", fs::path(temp.path()) / "resources");
    fs::create_directory_symlink(game / "levels", fs::path(temp.path()) / "levels");
    fs::current_path(temp.path());
}

GameWorkingDir::~GameWorkingDir() {
    std::error_code ignored;
    // The old directory is restored before the temp member deletes its folder, so the process
    // never stands in a removed one.
    fs::current_path(previous, ignored);
}

std::string readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace vctest
