#pragma once
// Runs the built velmor-replay as a user or the service would, and splits what it prints.
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace vctest {

inline const std::string tool = std::string(VELMOR_GAME_DIR) + "/velmor-replay";

struct ToolRun {
    int status = -1;
    std::string out;
    std::map<std::string, std::string> lines;  // first word -> the rest
    std::vector<std::string> keys;             // first words in order
};

// Runs the tool from a folder without the game's files, so it must find them beside itself.
inline ToolRun runTool(const std::string& arguments) {
    ToolRun run;
    const std::string command = "cd / && '" + tool + "' " + arguments + " 2>/dev/null";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
    const int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);) {
        const std::size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        run.keys.push_back(key);
        run.lines[key] = space == std::string::npos ? "" : line.substr(space + 1);
    }
    return run;
}

} // namespace vctest
