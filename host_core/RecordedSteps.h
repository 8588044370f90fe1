// The part of undo and redo that needs no tree: one recorded command read
// from the history and checked for damage, its changes applied (or taken
// back) inside the caller's batch, and the workspace then checked as
// opening checks it (the store's rows as a tree, the host's records). The
// undo history runs these for each step before it commits (UndoHistory.h);
// so does the fuzz target of history rows, on stores that no host holds.
//
// Every call comes on the host's one thread, inside a batch of the store
// the log belongs to; none commits or rolls it back. Messages are CP936.
#pragma once

#include <memory>
#include <string>

#include "WorkspaceRecord.h"
#include "platform/nodestore/SqliteChangeLog.h"
#include "platform/nodestore/StoreRows.h"

namespace geo2d::host {

// The rows of a store read whole, their tree and the check of the host's
// records on them; the loader builds from it what an undo brings back. The
// loader borrows the tree, which borrows the rows.
struct CheckedWorkspace {
    nodestore::StoreRows rows;
    std::unique_ptr<nodestore::StoreTree> tree;
    std::unique_ptr<WorkspaceLoader> loader;
};

// The changes of the history's row, read only when its checksum matches
// and then checked for damage (SqliteChangeLog::Damage). "" once read, else
// why the row is damaged or cannot be read.
std::string ReadRecordedChanges(nodestore::SqliteChangeLog& log, const nodestore::HistoryRow& row, std::string* changes);

// Applies the row's changes (undo: their inverse) and moves the cursor past
// it; "" when done, else why not (nothing of the changes then stays).
std::string ApplyRecordedChanges(nodestore::SqliteChangeLog& log, const nodestore::HistoryRow& row,
                                 const std::string& changes, bool undo);

// The store read inside the batch and checked as opening checks it, with
// the layer root's node named rootName. "" when sound, else the first
// problem and how many more there are.
std::string CheckWorkspaceRows(nodestore::NodeStoreBackend& store, const std::string& rootName, CheckedWorkspace* checked);
// The check alone, of the rows checked->rows holds already.
std::string CheckRowsRead(const std::string& rootName, CheckedWorkspace* checked);

}  // namespace geo2d::host
