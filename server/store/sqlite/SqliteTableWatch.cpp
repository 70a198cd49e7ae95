/*
 * Keeps one read-only descriptor on the shared-memory file beside a database and hands out its
 * header bytes as a mark. open records the identities of the three files, and each look compares
 * them with what the paths name now before it reads. A false from look means that it cannot tell,
 * not that nothing was committed.
 */
#include "store/sqlite/SqliteTableWatch.h"

#include "store/sqlite/SqliteScoreStore.h"

#include <fcntl.h>
#include <unistd.h>

namespace vc::scored {
namespace {

// The first copy of the WAL-index header (SQLite's WAL file format): version, change counter,
// page size, last valid frame, page count, checksums and salts. A commit rewrites it whole.
constexpr std::size_t walIndexHeaderBytes = 48;
// look reads this many bytes straight into a mark, so a smaller one would be overrun.
static_assert(sizeof(TableMark) >= walIndexHeaderBytes);

} // namespace

std::shared_ptr<const SqliteTableWatch> SqliteTableWatch::open(const SqliteScoreStore& store, unsigned generation,
                                                               const FileIdentity& database,
                                                               const FileIdentity& wal) {
    if (!database.exists || !wal.exists) return nullptr;
    const std::string sharedMemoryPath = store.path() + "-shm";
    const int fd = ::open(sharedMemoryPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    // The watch owns fd from here, so the early return below closes it through the destructor.
    std::shared_ptr<SqliteTableWatch> watch(new SqliteTableWatch(store, generation, fd));
    // Taken from the descriptor, not the path, which may name another file by now.
    watch->sharedMemoryFile_ = FileIdentity::ofOpen(fd);
    if (!watch->sharedMemoryFile_.exists) return nullptr;
    watch->databasePath_ = store.path();
    watch->walPath_ = store.path() + "-wal";
    watch->sharedMemoryPath_ = sharedMemoryPath;
    watch->database_ = database;
    watch->wal_ = wal;
    return watch;
}

SqliteTableWatch::SqliteTableWatch(const SqliteScoreStore& store, unsigned generation, int sharedMemory)
    : store_(store), generation_(generation), sharedMemory_(sharedMemory) {}

SqliteTableWatch::~SqliteTableWatch() { ::close(sharedMemory_); }

bool SqliteTableWatch::look(TableMark& mark) const {
    if (store_.generation() != generation_) return false;
    if (!(FileIdentity::of(databasePath_) == database_) || !(FileIdentity::of(walPath_) == wal_) ||
        !(FileIdentity::of(sharedMemoryPath_) == sharedMemoryFile_))
        return false;
    // Clears any bytes past the 48 that are read, so nothing from an earlier look stays in them.
    mark = {};
    // A short read or an error (-1) gives false.
    return ::pread(sharedMemory_, mark.data(), walIndexHeaderBytes, 0) == static_cast<ssize_t>(walIndexHeaderBytes);
}

} // namespace vc::scored
