#pragma once
// Runs the level compiler as the build does, capturing what it prints and its exit status.
#include "LevelTestFiles.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace vc::test {

struct CompilerRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Output is captured in files of `scratch`, a folder the caller owns.
inline CompilerRun runLevelCompiler(const std::vector<std::string>& args, const std::filesystem::path& scratch) {
    const std::filesystem::path outPath = scratch / "levelc.out";
    const std::filesystem::path errPath = scratch / "levelc.err";
    std::string command = shellQuoted(VELMOR_LEVELC);
    for (const std::string& arg : args) command += " " + shellQuoted(arg);
    command += " >" + shellQuoted(outPath.string()) + " 2>" + shellQuoted(errPath.string());
    const int raw = std::system(command.c_str());
    CompilerRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    return run;
}

} // namespace vc::test
