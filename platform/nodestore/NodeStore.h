// The host's side of the node stores: stores are mounted under a name, and
// AcquirePlexor, ReleasePlexor and every CPxNode find them by that name.
//
// A mounted store belongs to the registry until Unmount; hosts and tests only
// borrow what FindStore returns. Acquisitions of a store nest: the first
// AcquirePlexor opens a batch, the last ReleasePlexor commits it (for the
// SQLite store: one transaction). Changes made while nobody holds the store
// are committed one by one as they are made.
//
// Every function here is called on the host's user-interface thread.
#pragma once

#include <memory>
#include <string>

#include "platform/nodestore/NodeStoreBackend.h"

namespace geo2d::nodestore {

// The store that every node of the workspace tree lives in.
constexpr char kWorkspaceStore[] = "_PxWorkSpace";

// Mounts a fresh, empty in-memory store under name. False, with the reason
// in error (when given), if name is empty or mounted already.
bool MountMemoryStore(const std::string& name, std::string* error = nullptr);
// Mounts the SQLite workspace at path, creating it when nothing is there.
// False with a one-line reason in error when name is empty or taken, or
// when the file is not a workspace, is corrupt, is read-only or is open
// elsewhere; the file is then left exactly as it was. The path is what
// SQLite takes: bytes on Linux, UTF-8 on Windows.
bool MountSqliteStore(const std::string& name, const std::string& path, std::string& error);
// Mounts a store built by the caller (a wrapped or failing store in tests);
// takes ownership on success and on failure alike.
bool MountStore(const std::string& name, std::unique_ptr<NodeStoreBackend> store, std::string& error);

// Closes the store under name. Refused while the store is acquired, since
// the CPlexor pointer that AcquirePlexor gave out is still in use. Handles
// to its nodes fail from then on, even if a store of the same name is
// mounted later.
bool Unmount(const std::string& name, std::string* error = nullptr);
// Closes every store, rolling back batches still open (they were never
// acknowledged): for the end of the host and of each test.
void UnmountAll();

// Ends the only acquisition of the store like ReleasePlexor, but rolls its
// batch back instead of committing it (a host's command that failed halfway).
// False with nothing changed when the store is not acquired exactly once.
// False too when the store cannot roll back (the in-memory store): the
// acquisition then ends as with ReleasePlexor and the changes stay.
bool ReleaseDiscardingBatch(const std::string& name, std::string* error = nullptr);

bool IsMounted(const std::string& name);
// Acquisitions not yet released; 0 when nothing is mounted under name.
int AcquireDepth(const std::string& name);
// The store under name, or null; borrowed, valid until Unmount.
NodeStoreBackend* FindStore(const std::string& name);
// The node at path ("/" for the top node) in the store under name; kNoNode
// when nothing is mounted there or no node has that path.
NodeId FindNodeAt(const std::string& name, const std::string& path);

}  // namespace geo2d::nodestore
