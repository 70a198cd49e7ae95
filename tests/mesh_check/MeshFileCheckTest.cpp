// Damaged mesh files against the check that keeps them from the engine, and start-up with one of
// them in place, run in a child process so that a hanging loader fails the test instead of it.
#include "TempDir.h"

#include "bosses/BossMeshes.h"
#include "shell/MeshFileCheck.h"
#include "shell/MyEventReceiver.h"
#include "shell/RecordingSoundEngine.h"
#include "shell/WorldScene.h"
#include "stage/World.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char* const gameMeshes[] = {
    "resources/spaceship/spaceship.b3d",     "resources/enemyfighter/enemy_low.b3d",
    "resources/enemyfighter/enemy_mlow.b3d", "resources/vlowspaceship/SHIP_VLOW.b3d",
    "resources/battleship/battleship.b3d",   "resources/destroyer/Destroyer.b3d",
    "resources/station/station.b3d",         "resources/station/stationC1.b3d",
    "resources/station/stationC2.b3d",
};

std::string gameFile(const std::string& relative) { return std::string(VELMOR_GAME_DIR) + "/" + relative; }

std::uint32_t int32At(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return v;
}
void setInt32At(std::string& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The ways a mesh file comes to be damaged: cut short in a download or a full disk, or edited.
struct Damage {
    const char* what;
    std::string (*apply)(std::string);
};
const Damage damages[] = {
    {"cut at 60 bytes", [](std::string b) { return b.substr(0, 60); }},
    {"cut at half its size", [](std::string b) { return b.substr(0, b.size() / 2); }},
    {"cut inside its first name", [](std::string b) {
         // The first chunk in the file after the version is TEXS (a name comes first) or NODE.
         return b.substr(0, 8 + 4 + 8 + 1);
     }},
    {"first chunk longer than the file", [](std::string b) {
         setInt32At(b, 16, int32At(b, 16) + static_cast<std::uint32_t>(b.size()));
         return b;
     }},
    {"first chunk of negative length", [](std::string b) {
         setInt32At(b, 16, static_cast<std::uint32_t>(-8));
         return b;
     }},
    {"the whole longer than the file", [](std::string b) {
         setInt32At(b, 4, int32At(b, 4) + 100);
         return b;
     }},
    {"not a B3D file", [](std::string b) {
         b[0] = 'X';
         return b;
     }},
};

TEST(MeshFileCheck, EveryGameMeshPasses) {
    for (const char* mesh : gameMeshes) {
        SCOPED_TRACE(mesh);
        EXPECT_TRUE(vc::meshFileIsWellFormed(gameFile(mesh).c_str()));
    }
}

TEST(MeshFileCheck, DamagedMeshesFail) {
    vctest::TempDir dir;
    for (const char* mesh : gameMeshes) {
        const std::string bytes = vctest::readFileBytes(gameFile(mesh));
        ASSERT_GT(bytes.size(), 100u) << mesh;
        for (const Damage& damage : damages) {
            SCOPED_TRACE(testing::Message() << mesh << ", " << damage.what);
            const std::string damaged = dir.file("damaged.b3d");
            vctest::writeFileBytes(damaged, damage.apply(bytes));
            EXPECT_FALSE(vc::meshFileIsWellFormed(damaged.c_str()));
        }
    }
    EXPECT_FALSE(vc::meshFileIsWellFormed(dir.file("no such mesh.b3d").c_str()));
    EXPECT_FALSE(vc::meshFileIsWellFormed(dir.path().c_str())) << "a folder";
}

// What the child reports.
enum ChildResult { SceneMadeMeshMissing = 0, DamagedMeshLoaded = 2, NoDevice = 3 };

// Makes the whole scene in the working folder, as start-up does, enters each boss's stage, and
// says whether the mesh at `relative` was kept from the engine.
[[noreturn]] void makeSceneAndExit(const std::string& relative) {
    vc::MyEventReceiver keys;
    vc::RecordingSoundEngine sound;
    auto w = std::make_unique<vc::World>();
    irr::SIrrlichtCreationParameters params;
    params.DriverType = irr::video::EDT_NULL;
    params.EventReceiver = &keys;
    w->device = irr::createDeviceEx(params);
    if (!w->device) _exit(NoDevice);
    w->device->getLogger()->setLogLevel(irr::ELL_NONE);
    w->driver = w->device->getVideoDriver();
    w->smgr = w->device->getSceneManager();
    w->guienv = w->device->getGUIEnvironment();
    w->soundEngine = &sound;
    w->receiver = &keys;
    vc::createWorldScene(*w);
    bool loaded = w->smgr->getMeshCache()->isMeshLoaded(relative.c_str());
    for (int stage : {1, 3, 5}) {
        vc::holdBossMeshesOf(*w, stage);
        loaded = loaded || w->smgr->getMeshCache()->isMeshLoaded(relative.c_str());
    }
    _exit(loaded ? DamagedMeshLoaded : SceneMadeMeshMissing);
}

// A game folder whose resources are the build's, but with the one mesh's folder copied and that
// mesh damaged.
void layOutResources(const fs::path& root, const std::string& relative, const std::string& damagedBytes) {
    const fs::path source = fs::path(VELMOR_GAME_DIR) / "resources";
    const fs::path meshFolder = fs::path(relative).parent_path().filename();
    fs::create_directories(root / "resources");
    for (const auto& entry : fs::directory_iterator(source)) {
        const fs::path name = entry.path().filename();
        if (name == meshFolder) fs::copy(entry.path(), root / "resources" / name, fs::copy_options::recursive);
        else fs::create_symlink(entry.path(), root / "resources" / name);
    }
    vctest::writeFileBytes((root / relative).string(), damagedBytes);
}

TEST(MeshFileCheck, StartUpWithADamagedMeshFinishesWithoutIt) {
    // Loading the scene takes well under a second; a loader stuck in a damaged file never ends.
    constexpr auto hangLimit = std::chrono::seconds(30);
    for (const char* mesh : gameMeshes) {
        const std::string bytes = vctest::readFileBytes(gameFile(mesh));
        for (const Damage& damage : {damages[0], damages[1]}) {
            SCOPED_TRACE(testing::Message() << mesh << ", " << damage.what);
            vctest::TempDir dir;
            layOutResources(dir.path(), mesh, damage.apply(bytes));
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                if (chdir(dir.path().c_str()) != 0) _exit(NoDevice);
                makeSceneAndExit(mesh);
            }
            int status = 0;
            const auto start = std::chrono::steady_clock::now();
            pid_t done = 0;
            while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() - start < hangLimit)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (done == 0) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                ADD_FAILURE() << "start-up still loading after 30 s";
                continue;
            }
            ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
            EXPECT_EQ(WEXITSTATUS(status), SceneMadeMeshMissing);
        }
    }
}

} // namespace
