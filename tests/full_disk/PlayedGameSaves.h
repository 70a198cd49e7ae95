#pragma once
// The saves of one played game, made over the saves of an earlier one: the four save files and
// both replays, all of them changed by the new game.
#include "persist/Replay.h"
#include "persist/ReplayRecorder.h"
#include "persist/SaveFiles.h"
#include "stage/World.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace vcdisk {

// Every file a game's end writes, in the order it writes them.
inline const std::vector<std::string>& savedFiles() {
    static const std::vector<std::string> files = {vc::settingsFileName, vc::playerNameFileName,
                                                   vc::statsFileName,    vc::scoresFileName,
                                                   vc::lastReplayFileName, vc::bestReplayFileName};
    return files;
}

inline std::string replayBytes(std::int32_t score) {
    vc::Replay replay;
    replay.randomState = 1;
    replay.name = "ace";
    replay.score = score;
    const std::vector<std::uint8_t> bytes = vc::encodeReplay(replay);
    return std::string(bytes.begin(), bytes.end());
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The earlier game's saves, in `folder`: its best replay scored 500, its last one 100.
inline void putEarlierSaves(const std::string& folder) {
    writeBytes(folder + "/settings", std::string("\x01\x01", 2));
    writeBytes(folder + "/pname", "\x03" "ace");
    std::string stats(32, '\0');
    stats[12] = 7;
    writeBytes(folder + "/stats", stats);
    std::string scores;
    for (int i = 0; i < 5; ++i) scores += std::string("\x03" "ace") + std::string("\x10\x27\0\0", 4);
    writeBytes(folder + "/scores", scores);
    ::mkdir((folder + "/replays").c_str(), 0755);
    writeBytes(folder + "/" + vc::lastReplayFileName, replayBytes(100));
    writeBytes(folder + "/" + vc::bestReplayFileName, replayBytes(500));
}

// In the working folder: start-up's load, then a new game's end (a new best score of 900, music
// switched off), saved as the game saves it. False when start-up refused the saves.
inline bool saveNewGame() {
    auto world = std::make_unique<vc::World>();
    if (!vc::loadSaveFiles(*world)) return false;
    world->musicOn = false;
    std::snprintf(world->playerName, sizeof world->playerName, "%s", "pilot");
    world->statTimesPlayed += 1;
    world->topScores[0] += 1;
    vc::writeSettings(*world);
    vc::writePlayerName(*world);
    vc::writeStats(*world);
    vc::writeScores(*world);
    vc::Replay played;
    played.randomState = 1;
    played.name = "ace";
    played.score = 900;
    vc::writeReplayFiles(played, vc::encodeReplay(played));
    return true;
}

} // namespace vcdisk
