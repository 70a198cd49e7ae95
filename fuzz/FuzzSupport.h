#pragma once
// Small helpers the harnesses share: a private working folder and checks that abort loudly.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace vcfuzz {

// A fresh folder under $TMPDIR (or /tmp) made the working folder for the whole run: the game's
// loaders read and write relative to it.
inline void enterScratchFolder() {
    static bool entered = false;
    if (entered) return;
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/velmor-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data()) || ::chdir(pattern.c_str()) != 0) {
        std::perror("velmor fuzz: scratch folder");
        std::abort();
    }
    entered = true;
    static const std::string folder = pattern;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
}

inline void putFile(const char* name, const std::string& bytes) {
    std::FILE* file = std::fopen(name, "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
        std::perror(name);
        std::abort();
    }
}

inline bool getFile(const char* name, std::string& bytes) {
    std::FILE* file = std::fopen(name, "rb");
    if (!file) return false;
    bytes.clear();
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
    std::fclose(file);
    return true;
}

// A broken property is a finding like a crash: report it and stop, so libFuzzer keeps the input.
#define VCFUZZ_CHECK(condition)                                                                      \
    do {                                                                                             \
        if (!(condition)) {                                                                          \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);      \
            std::abort();                                                                            \
        }                                                                                            \
    } while (0)

} // namespace vcfuzz
