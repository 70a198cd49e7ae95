#include "store/sqlite/GatheredWalWrites.h"

#include <sqlite3.h>

#include <cstring>
#include <mutex>

namespace vc::scored {
namespace {

// A larger commit writes in turns. The system VFS writes less than 128 KiB in one call.
constexpr int gatherCapacity = 64 * 1024;

sqlite3_vfs* systemVfs() {
    static sqlite3_vfs* const vfs = sqlite3_vfs_find(nullptr);
    return vfs;
}

// A WAL opened through the VFS: our head, then the system's own file object after it.
struct GatheringWal {
    sqlite3_file head;
    sqlite3_file* file;
    unsigned char* gathered;
    int used;
    sqlite3_int64 start;
    bool callerSyncsCommits;
};
constexpr int fileOffset = (sizeof(GatheringWal) + 15) / 16 * 16;

GatheringWal* walOf(sqlite3_file* file) { return reinterpret_cast<GatheringWal*>(file); }
// The system VFS's own file object behind ours, and its methods.
sqlite3_file* systemFile(sqlite3_file* file) { return walOf(file)->file; }
const sqlite3_io_methods& systemMethods(sqlite3_file* file) { return *systemFile(file)->pMethods; }

int flush(GatheringWal* wal) {
    if (wal->used == 0) return SQLITE_OK;
    const int used = wal->used;
    // Gone either way: after a failed write SQLite gives the commit up, and the next one starts
    // from the last frame it published.
    wal->used = 0;
    return wal->file->pMethods->xWrite(wal->file, wal->gathered, used, wal->start);
}

int walClose(sqlite3_file* file) {
    GatheringWal* wal = walOf(file);
    const int flushed = flush(wal);
    const int closed = systemMethods(file).xClose(wal->file);
    sqlite3_free(wal->gathered);
    wal->gathered = nullptr;
    return flushed != SQLITE_OK ? flushed : closed;
}

// A read, a truncation or a size sees every write made before it.
int walRead(sqlite3_file* file, void* into, int amount, sqlite3_int64 offset) {
    const int rc = flush(walOf(file));
    return rc != SQLITE_OK ? rc : systemMethods(file).xRead(systemFile(file), into, amount, offset);
}

int walWrite(sqlite3_file* file, const void* bytes, int amount, sqlite3_int64 offset) {
    GatheringWal* wal = walOf(file);
    if (wal->used > 0 && (offset != wal->start + wal->used || amount > gatherCapacity - wal->used)) {
        const int rc = flush(wal);
        if (rc != SQLITE_OK) return rc;
    }
    if (amount > gatherCapacity) return systemMethods(file).xWrite(wal->file, bytes, amount, offset);
    if (wal->used == 0) wal->start = offset;
    std::memcpy(wal->gathered + wal->used, bytes, static_cast<std::size_t>(amount));
    wal->used += amount;
    return SQLITE_OK;
}

int walTruncate(sqlite3_file* file, sqlite3_int64 size) {
    const int rc = flush(walOf(file));
    return rc != SQLITE_OK ? rc : systemMethods(file).xTruncate(systemFile(file), size);
}

int walSync(sqlite3_file* file, int flags) {
    GatheringWal* wal = walOf(file);
    // Frames gathered after the start of the file are a commit's; the WAL header alone at offset
    // 0 is the start-over, whose sync SQLite orders before any frame of the new log.
    const bool commit = wal->used > 0 && wal->start > 0;
    const int rc = flush(wal);
    if (rc != SQLITE_OK) return rc;
    if (commit && wal->callerSyncsCommits) return SQLITE_OK;
    return systemMethods(file).xSync(wal->file, flags);
}

int walFileSize(sqlite3_file* file, sqlite3_int64* size) {
    const int rc = flush(walOf(file));
    return rc != SQLITE_OK ? rc : systemMethods(file).xFileSize(systemFile(file), size);
}

// The rest goes straight to the system's file.
int walLock(sqlite3_file* file, int level) { return systemMethods(file).xLock(systemFile(file), level); }
int walUnlock(sqlite3_file* file, int level) { return systemMethods(file).xUnlock(systemFile(file), level); }
int walCheckReservedLock(sqlite3_file* file, int* out) {
    return systemMethods(file).xCheckReservedLock(systemFile(file), out);
}
int walFileControl(sqlite3_file* file, int op, void* argument) {
    return systemMethods(file).xFileControl(systemFile(file), op, argument);
}
int walSectorSize(sqlite3_file* file) { return systemMethods(file).xSectorSize(systemFile(file)); }
int walDeviceCharacteristics(sqlite3_file* file) {
    return systemMethods(file).xDeviceCharacteristics(systemFile(file));
}

// Version 1: shared memory and mapping are asked of the database file, never of its WAL.
const sqlite3_io_methods walMethods = {
    1,
    walClose,
    walRead,
    walWrite,
    walTruncate,
    walSync,
    walFileSize,
    walLock,
    walUnlock,
    walCheckReservedLock,
    walFileControl,
    walSectorSize,
    walDeviceCharacteristics,
    // xShmMap, xShmLock, xShmBarrier, xShmUnmap, xFetch, xUnfetch: not for a WAL
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

int vfsOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    sqlite3_vfs* system = systemVfs();
    if (!(flags & SQLITE_OPEN_WAL)) return system->xOpen(system, name, file, flags, outFlags);
    GatheringWal* wal = walOf(file);
    wal->head.pMethods = nullptr;
    wal->file = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + fileOffset);
    wal->gathered = static_cast<unsigned char*>(sqlite3_malloc(gatherCapacity));
    if (!wal->gathered) return SQLITE_NOMEM;
    wal->used = 0;
    wal->start = 0;
    wal->callerSyncsCommits = false;
    const int rc = system->xOpen(system, name, wal->file, flags, outFlags);
    if (rc != SQLITE_OK) {
        // SQLite closes a file whose open failed only when it has methods.
        if (wal->file->pMethods) wal->file->pMethods->xClose(wal->file);
        sqlite3_free(wal->gathered);
        return rc;
    }
    wal->head.pMethods = &walMethods;
    return SQLITE_OK;
}

// The rest is the system VFS's own, asked with its own handle.
int vfsDelete(sqlite3_vfs*, const char* name, int syncDirectory) {
    return systemVfs()->xDelete(systemVfs(), name, syncDirectory);
}
int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return systemVfs()->xAccess(systemVfs(), name, flags, out);
}
int fullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return systemVfs()->xFullPathname(systemVfs(), name, size, out);
}
void* dlOpen(sqlite3_vfs*, const char* name) { return systemVfs()->xDlOpen(systemVfs(), name); }
void dlError(sqlite3_vfs*, int size, char* out) { systemVfs()->xDlError(systemVfs(), size, out); }
void (*dlSym(sqlite3_vfs*, void* library, const char* symbol))(void) {
    return systemVfs()->xDlSym(systemVfs(), library, symbol);
}
void dlClose(sqlite3_vfs*, void* library) { systemVfs()->xDlClose(systemVfs(), library); }
int randomness(sqlite3_vfs*, int size, char* out) { return systemVfs()->xRandomness(systemVfs(), size, out); }
int vfsSleep(sqlite3_vfs*, int microseconds) { return systemVfs()->xSleep(systemVfs(), microseconds); }
int currentTime(sqlite3_vfs*, double* out) { return systemVfs()->xCurrentTime(systemVfs(), out); }
int lastError(sqlite3_vfs*, int size, char* out) { return systemVfs()->xGetLastError(systemVfs(), size, out); }
int currentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return systemVfs()->xCurrentTimeInt64(systemVfs(), out);
}

} // namespace

const char* gatheredWalWritesVfs() {
    static sqlite3_vfs vfs{};
    static std::once_flag registered;
    std::call_once(registered, [] {
        sqlite3_vfs* system = systemVfs();
        vfs.iVersion = 2;
        vfs.szOsFile = fileOffset + system->szOsFile;
        vfs.mxPathname = system->mxPathname;
        vfs.zName = "velmor-gathered-wal";
        vfs.xOpen = vfsOpen;
        vfs.xDelete = vfsDelete;
        vfs.xAccess = vfsAccess;
        vfs.xFullPathname = fullPathname;
        vfs.xDlOpen = dlOpen;
        vfs.xDlError = dlError;
        vfs.xDlSym = dlSym;
        vfs.xDlClose = dlClose;
        vfs.xRandomness = randomness;
        vfs.xSleep = vfsSleep;
        vfs.xCurrentTime = currentTime;
        vfs.xGetLastError = lastError;
        vfs.xCurrentTimeInt64 = currentTimeInt64;
        sqlite3_vfs_register(&vfs, 0);
    });
    return vfs.zName;
}

bool leaveCommitSyncsToCaller(sqlite3* db) {
    sqlite3_file* database = nullptr;
    sqlite3_file* journal = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &database) != SQLITE_OK || !database ||
        sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &journal) != SQLITE_OK || !journal ||
        journal->pMethods != &walMethods)
        return false;
    // Without power-safe overwrite SQLite pads a commit to a sector and syncs before its last
    // write, which would then wait here unpublished.
    if (!(database->pMethods->xDeviceCharacteristics(database) & SQLITE_IOCAP_POWERSAFE_OVERWRITE)) return false;
    walOf(journal)->callerSyncsCommits = true;
    return true;
}

} // namespace vc::scored
