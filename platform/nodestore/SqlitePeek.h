// A second look at a workspace file that a store of this process holds
// under its exclusive lock: a read-only connection that takes no lock of its
// own, so that the checks of a file being opened run on a thread other than
// the store's.
//
// Why no lock is needed, and none may be taken: the store's exclusive lock
// keeps every other process from the file, and the store writes nothing
// until the checks are over, so what a peek reads is the file as the store
// reads it. A lock of its own would only be refused (the store holds the
// exclusive one). The peek's files are opened through the system's own file
// layer, so that on POSIX closing them never drops the store's locks (that
// layer keeps the descriptor open until the store lets go of the file), and
// everything that could change a file is refused: the peek's connection is
// read-only, never checkpoints and cannot write, truncate or delete.
//
// The write-ahead log is read into the peek's own memory (exclusive locking
// mode), as the store keeps it, so no shared-memory file is made. A file
// not in write-ahead-log mode is not for a peek: its opening may still need
// a rollback of a hot journal, which only the store may do.
//
// Any thread may open and use a peek, one thread at a time; the store must
// hold its lock, and write nothing, from before the peek is opened until the
// peek is closed.
#pragma once

#include <memory>
#include <string>

struct sqlite3;

namespace geo2d::nodestore {

struct ClosePeek {
    void operator()(sqlite3* db) const;
};
using Peek = std::unique_ptr<sqlite3, ClosePeek>;

// A peek at the file that SQLite opens by name (SqliteFileName); null with
// why in error when the file cannot be read that way. The first read takes
// the log into the peek.
Peek OpenPeek(const std::string& name, std::string& error);

}  // namespace geo2d::nodestore
