// The shell's use of the node-store registry; see WorkspaceStore.h.
#include "WorkspaceStore.h"

#include "nodestore/NodeStore.h"
#include "pxnode/PxNode.h"

namespace geo2d::shell {

bool MountWorkspaceFile(const std::string& name, const std::string& path, std::string* error) {
    std::string why;
    if (geo2d::nodestore::MountSqliteStore(name, path, why)) return true;
    *error = why;
    return false;
}

bool MountWorkspaceInMemory(const std::string& name, std::string* error) {
    return geo2d::nodestore::MountMemoryStore(name, error);
}

void UnmountWorkspace(const std::string& name) { geo2d::nodestore::Unmount(name); }

// The registry commits a batch at its last release and offers no way to
// drop one; the store itself can. When the shell's own acquisition is the
// last one left, the batch is rolled back in the store and an empty batch
// put in its place, which the release then commits.
bool AbandonWorkspaceBatch(const std::string& name) {
    geo2d::nodestore::NodeStoreBackend* store = geo2d::nodestore::FindStore(name);
    bool dropped = store && geo2d::nodestore::AcquireDepth(name) == 1 && store->RollbackBatch();
    if (dropped) store->BeginBatch();
    ReleasePlexor(name.c_str());
    return dropped;
}

std::string LastWorkspaceError(const std::string& name) {
    geo2d::nodestore::NodeStoreBackend* store = geo2d::nodestore::FindStore(name);
    return store ? store->LastError() : "the store is not mounted";
}

}  // namespace geo2d::shell
