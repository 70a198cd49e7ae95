#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace vc::scored {

// Which file a path names just now: a file deleted or replaced under an open connection shows
// as a different identity, or none.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;

    static FileIdentity of(const std::string& path) {
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0) return {};
        return {true, status.st_dev, status.st_ino};
    }
    bool operator==(const FileIdentity& other) const {
        return exists == other.exists && device == other.device && inode == other.inode;
    }
};

// The three files of an SQLite database in WAL mode, as a connection found them when it opened.
struct DatabaseFiles {
    FileIdentity database, wal, sharedMemory;

    static DatabaseFiles at(const std::string& path) {
        return {FileIdentity::of(path), FileIdentity::of(path + "-wal"), FileIdentity::of(path + "-shm")};
    }
    // Why these are no longer the files at path; empty when they are. The WAL and shared-memory
    // files only count once they existed: SQLite makes them itself.
    std::string movedFrom(const std::string& path) const {
        const auto moved = [](const char* file, const FileIdentity& now) {
            return std::string("the ") + file + (now.exists ? " was replaced" : " was deleted") +
                   " while the service had it open";
        };
        const DatabaseFiles now = at(path);
        if (!(now.database == database)) return moved("database file", now.database);
        if (wal.exists && !(now.wal == wal)) return moved("database's WAL file", now.wal);
        if (sharedMemory.exists && !(now.sharedMemory == sharedMemory))
            return moved("database's shared-memory file", now.sharedMemory);
        return {};
    }
};

} // namespace vc::scored
