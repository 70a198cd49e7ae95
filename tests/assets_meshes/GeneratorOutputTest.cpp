// The mesh generator as the build runs it: same bytes on every run, the files the game loads, and
// a clean failure when it cannot write.
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

// Runs the mesh generator as a separate process on temporary folders and judges it by its exit
// status and the files it leaves. runGenerator starts it, and filesUnder reads a whole output tree
// into a map that can be compared in one step.
const std::string kGenerator = VELMOR_BINARY_DIR "/tools/assetgen/meshes/velmor-assetgen-meshes";

// The arguments go to the shell as they are, so callers must quote paths themselves. The result is
// 0 only if the generator ran and reported success; its error text is discarded.
int runGenerator(const std::string& args) { return std::system(("\"" + kGenerator + "\" " + args + " 2>/dev/null").c_str()); }

// Keys are paths relative to root, so trees in two different folders compare equal when their
// contents do.
std::map<std::string, std::string> filesUnder(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), root).string()] = vctest::readFileBytes(entry.path().string());
    return files;
}

TEST(MeshGenerator, TwoRunsWriteTheSameFilesByteForByte) {
    vctest::TempDir first, second;
    ASSERT_EQ(runGenerator("\"" + first.path() + "\""), 0);
    ASSERT_EQ(runGenerator("\"" + second.path() + "\""), 0);
    const auto a = filesUnder(first.path());
    const auto b = filesUnder(second.path());
    EXPECT_EQ(a, b);
    // The list has 15 names, so together with the count below it allows no other file.
    for (const char* expected :
         {"spaceship/spaceship.b3d", "spaceship/spaceship.png", "enemyfighter/enemy_mlow.b3d",
          "enemyfighter/enemy_low.b3d", "enemyfighter/enemyfighter.png", "vlowspaceship/SHIP_VLOW.b3d",
          "vlowspaceship/ship_vlow.png", "battleship/battleship.b3d", "battleship/battleship.png",
          "destroyer/Destroyer.b3d", "destroyer/destroyer.png", "station/station.b3d", "station/stationC1.b3d",
          "station/stationC2.b3d", "station/station.png"}) {
        ASSERT_TRUE(a.count(expected)) << expected;
        EXPECT_GT(a.at(expected).size(), 100u) << expected;
    }
    EXPECT_EQ(a.size(), 15u) << "no temporary or stray files";
    // The game's own folder holds what the same generator writes.
    for (const auto& [name, bytes] : a)
        EXPECT_EQ(vctest::readFileBytes(VELMOR_GAME_DIR "/resources/" + name), bytes) << name;
}

TEST(MeshGenerator, FailsCleanlyWhenItCannotWrite) {
    vctest::TempDir dir;
    std::ofstream(dir.file("plainfile")) << "x";
    // A path below a plain file cannot be created by any user, not even one whom folder
    // permissions would not stop.
    EXPECT_NE(runGenerator("\"" + dir.file("plainfile") + "/resources\""), 0);
    EXPECT_NE(runGenerator(""), 0);
}

} // namespace
