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
        return ::stat(path.c_str(), &status) == 0 ? of(status) : FileIdentity{};
    }
    // The file an open descriptor reads, wherever its path now leads.
    static FileIdentity ofOpen(int fd) {
        struct stat status {};
        return ::fstat(fd, &status) == 0 ? of(status) : FileIdentity{};
    }
    static FileIdentity of(const struct stat& status) {
        FileIdentity identity;
        identity.exists = true;
        identity.device = status.st_dev;
        identity.inode = status.st_ino;
        return identity;
    }
    bool operator==(const FileIdentity& other) const {
        return exists == other.exists && device == other.device && inode == other.inode;
    }
};

} // namespace vc::scored
