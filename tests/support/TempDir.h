#pragma once
#include <string>

namespace vctest {

// A fresh folder under the system's temp folder, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return dir; }
    std::string file(const std::string& name) const { return dir + "/" + name; }

private:
    std::string dir;
};

// A temp folder laid out like the game's own folder (resources/ and levels/ linked from the build)
// and made the working directory for the fixture's lifetime, so save files land in it.
class GameWorkingDir {
public:
    GameWorkingDir();
    ~GameWorkingDir();
    const std::string& path() const { return temp.path(); }
    std::string file(const std::string& name) const { return temp.file(name); }

private:
    TempDir temp;
    std::string previous;
};

// Bytes of a file, or empty if it cannot be read.
std::string readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::string& bytes);

} // namespace vctest
