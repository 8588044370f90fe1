// The shell's use of the node-store registry; see WorkspaceStore.h.
#include "WorkspaceStore.h"

#include "platform/nodestore/NodeStore.h"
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

// Only the shell's own acquisition may drop the batch: one still held
// elsewhere belongs to a caller that expects its changes to stay.
bool AbandonWorkspaceBatch(const std::string& name) {
    if (geo2d::nodestore::AcquireDepth(name) != 1) {
        ReleasePlexor(name.c_str());
        return false;
    }
    return geo2d::nodestore::ReleaseDiscardingBatch(name);
}

std::string LastWorkspaceError(const std::string& name) {
    geo2d::nodestore::NodeStoreBackend* store = geo2d::nodestore::FindStore(name);
    return store ? store->LastError() : "the store is not mounted";
}

}  // namespace geo2d::shell
