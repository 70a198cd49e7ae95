#pragma once

struct sqlite3;

namespace vc::scored {

// SQLite writes each page of a commit into the WAL with two system calls, the frame's head and
// then the page: about eight per submission, which was most of the writing thread's time. A
// connection opened with this VFS gathers its WAL writes in memory and hands them to the file
// in one call when SQLite syncs the WAL at the end of a commit (synchronous = FULL). That sync
// comes before the commit is published to other connections, and a failed write fails the
// commit, so readers and checkpoints only ever see frames that are in the file. Every other
// file, and every other use of the WAL, goes to the system's own VFS unchanged.
const char* gatheredWalWritesVfs();

// From now on the connection's commits only write at their sync: its caller makes each commit
// durable itself (one fdatasync of the WAL for many commits) before it confirms any of them.
// The WAL header written when the log starts over, and every checkpoint, are still synced
// where SQLite syncs them. False, and the syncs stay real, when the connection's WAL is not
// open through the VFS, or when its device may need commits padded to a sector (SQLite then
// writes after its last sync).
bool leaveCommitSyncsToCaller(sqlite3* db);

} // namespace vc::scored
