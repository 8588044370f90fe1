// The host's use of the node-store platform: mounting the workspace store
// from a file or in memory, and the batch calls the store offers beyond
// AcquirePlexor/ReleasePlexor. One place, so that the rest of the host core
// speaks only PxNode.h.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/nodestore/StoreRows.h"

namespace geo2d::host {

// Mounts the store `name` from the SQLite file at path (a fresh workspace
// when nothing is there). False with a one-line message when the file is not
// a workspace, is corrupt, read-only or open in another host; the file is
// then left untouched. Its indexes are compared with its tables when its
// rows are read (ReadWorkspaceRows), which the host does next.
bool MountWorkspaceFile(const std::string& name, const std::string& path, std::string* error);
bool MountWorkspaceInMemory(const std::string& name, std::string* error);
void UnmountWorkspace(const std::string& name);
// Ends the innermost acquisition of the store dropping the changes of the
// batch where the store can; false where it cannot (they stay).
bool AbandonWorkspaceBatch(const std::string& name);
std::string LastWorkspaceError(const std::string& name);
// Every row of the mounted store, in one read (see StoreRows.h). False with
// the store's message when it could not be read.
bool ReadWorkspaceRows(const std::string& name, geo2d::nodestore::StoreRows& rows,
                       const geo2d::nodestore::RowProgress& progress, std::string* error);
// The same, with arrival told of the rows as they come where the store can
// (StoreRows.h); where it cannot, it is told nothing.
bool ReadWorkspaceRowsAsTheyCome(const std::string& name, geo2d::nodestore::StoreRows& rows,
                                 const geo2d::nodestore::RowProgress& progress,
                                 geo2d::nodestore::RowArrival& arrival, std::string* error);
// Unmounts a workspace the host refuses after reading it, leaving its file
// exactly as it was found (its write-ahead log is not moved into it).
void UnmountRefusedWorkspace(const std::string& name);
// The file-level problems of the mounted workspace (its integrity check),
// every one up to limit; empty for a store without a file.
std::vector<std::string> WorkspaceFileProblems(const std::string& name, int limit);

}  // namespace geo2d::host
