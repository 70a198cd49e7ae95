#pragma once
// The four save files in the working folder: "settings", "pname", "stats" and "scores".
// They are read once at start-up; after that the world holds the master copy and the files
// only mirror it. Every number is a little-endian 32-bit two's-complement integer.
#include "stage/World.h"

#include <cstdint>
#include <string>

namespace vc {

constexpr const char* settingsFileName = "settings";
constexpr const char* playerNameFileName = "pname";
constexpr const char* statsFileName = "stats";
constexpr const char* scoresFileName = "scores";

// The longest player name the name file may hold; a longer length byte makes it unreadable.
constexpr int maxPlayerNameLength = 12;
// The longest name a local table slot holds, without its terminator.
constexpr int maxTopNameLength = nameSlotSize - 1;

// Reads the four files in the order settings, pname, stats, scores into the world, creating each
// missing one with its default contents. Temporary files a killed save left behind are removed
// first; a file that exists but cannot be read (no permission, not a regular file: only regular
// files are opened, so a named pipe never blocks) is marked in the world and never replaced. Returns false when the stored player name is
// unreadable (its length byte is negative or above 12): the game must then end with status 0.
// Short files and oversized name lengths never read past the file or a name slot; what is
// missing keeps its default.
bool loadSaveFiles(World& world);

// Each writes its whole file from the world. A write replaces the file only once the new
// contents are complete on disk, in a temporary file made exclusively under a random name, so a
// failed write (full disk) leaves the old file as it was; the game goes on with the values in
// memory. A save file that is a link is written through to its target; one the player made
// read-only, or one that was unreadable at start, is left alone; in a folder where no temporary
// can be made (no permission, no free inode) the save fails and the old file stays as it was.
// Returns whether the file was written.
bool writeSettings(const World& world);
bool writePlayerName(const World& world);
bool writeStats(const World& world);
bool writeScores(const World& world);
// The same atomic replacement for any other file the game keeps (a path relative to the working
// folder): the replays.
bool replaceSaveFile(const char* path, const std::string& bytes);

// How reading a file the game keeps went.
enum class SaveFileRead { Read, Missing, Unreadable };
// Reads a file the game keeps (a path relative to the working folder): only a regular file is
// opened, so a named pipe never blocks; links are followed; at most 4 KiB are read.
SaveFileRead readSaveFile(const char* path, std::string& bytes);

// Bits of World::unreadableSaveFiles, one a file: a file that was there at start but could not be
// read is never replaced during the run, so what it holds is not lost.
constexpr std::uint8_t settingsFileBit = 1, playerNameFileBit = 2, statsFileBit = 4, scoresFileBit = 8,
                       optionsFileBit = 16;
// readSaveFile that marks the file's bit when it is there but unreadable (and clears it otherwise).
SaveFileRead readKeptFile(World& world, const char* path, std::uint8_t bit, std::string& bytes);
// replaceSaveFile, unless the file's bit is marked. Returns whether the file was written.
bool writeKeptFile(const World& world, std::uint8_t bit, const char* path, const std::string& bytes);

// Adds the game that just ended to the statistics: its playTime in whole seconds, carried into
// minutes and hours, and its final score cut toward zero. Called right before writeStats.
void addPlayedGame(World& world);

} // namespace vc
