// velmor-levelc: compiles a level source into the game's binary level file, or dumps a level
// file back to source form.
//   velmor-levelc <source> <output>
//   velmor-levelc --dump <level file>
#include "KindNames.h"
#include "LevelBinary.h"
#include "LevelSource.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

bool readWhole(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Written beside the target and renamed over it, so a failed run never leaves half a level.
bool writeWhole(const std::string& path, const std::string& bytes) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// The shortest plain decimal that reads back to the same float (exponent form only for
// values no level source would hold).
std::string floatText(float value) {
    char buffer[64];
    for (int decimals = 0; decimals <= 9; ++decimals) {
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(value));
        if (std::strtof(buffer, nullptr) == value) return buffer;
    }
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(value));
    return buffer;
}

int compile(const std::string& sourcePath, const std::string& outputPath) {
    std::string text;
    if (!readWhole(sourcePath, text)) {
        std::cerr << "velmor-levelc: cannot read " << sourcePath << "\n";
        return 1;
    }
    const levelc::ParseResult parsed = levelc::parseLevelSource(text, sourcePath);
    if (!parsed.ok) {
        std::cerr << parsed.error << "\n";
        return 1;
    }
    if (!writeWhole(outputPath, levelc::encodeLevel(parsed.entries))) {
        std::cerr << "velmor-levelc: cannot write " << outputPath << "\n";
        return 1;
    }
    return 0;
}

int dump(const std::string& levelPath) {
    std::string bytes;
    if (!readWhole(levelPath, bytes)) {
        std::cerr << "velmor-levelc: cannot read " << levelPath << "\n";
        return 1;
    }
    const levelc::DecodeResult decoded = levelc::decodeLevel(bytes);
    if (!decoded.ok) {
        std::cerr << levelPath << ": " << decoded.error << "\n";
        return 1;
    }
    std::cout << "# " << decoded.entries.size() << " fighters, in spawn order\n";
    for (const levelc::Entry& entry : decoded.entries) {
        std::cout << "fighter " << levelc::kindName(entry.kind) << " at " << floatText(entry.mark) << " x "
                  << floatText(entry.x) << "\n";
    }
    return std::cout.good() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--dump") return dump(argv[2]);
    if (argc == 3 && argv[1][0] != '-') return compile(argv[1], argv[2]);
    std::cerr << "usage: velmor-levelc <source> <output>\n"
                 "       velmor-levelc --dump <level file>\n";
    return 2;
}
