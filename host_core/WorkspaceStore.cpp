// The host's use of the node-store registry; see WorkspaceStore.h.
#include "WorkspaceStore.h"

#include <utility>

#include "platform/nodestore/NodeStore.h"
#include "platform/nodestore/SqliteNodeStore.h"
#include "pxnode/PxNode.h"

namespace geo2d::host {

// The host reads every row right after mounting (ReadWorkspaceRows), and
// that reading compares the indexes with the rows.
bool MountWorkspaceFile(const std::string& name, const std::string& path, std::string* error) {
    using geo2d::nodestore::SqliteNodeStore;
    // The name first, so that a refused mount never locks the file.
    if (geo2d::nodestore::IsMounted(name)) {
        *error = "a store named \"" + name + "\" is mounted already";
        return false;
    }
    std::string why;
    std::unique_ptr<SqliteNodeStore> store = SqliteNodeStore::Open(path, why, SqliteNodeStore::IndexCheck::WhenRowsAreRead);
    if (store && geo2d::nodestore::MountStore(name, std::move(store), why)) return true;
    *error = why;
    return false;
}

bool MountWorkspaceInMemory(const std::string& name, std::string* error) {
    return geo2d::nodestore::MountMemoryStore(name, error);
}

void UnmountWorkspace(const std::string& name) { geo2d::nodestore::Unmount(name); }

// Only the host's own acquisition may drop the batch: one still held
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

bool ReadWorkspaceRows(const std::string& name, geo2d::nodestore::StoreRows& rows,
                       const geo2d::nodestore::RowProgress& progress, std::string* error) {
    geo2d::nodestore::NodeStoreBackend* store = geo2d::nodestore::FindStore(name);
    if (store && store->ReadRows(rows, progress)) return true;
    *error = store ? store->LastError() : "the store is not mounted";
    return false;
}

bool ReadWorkspaceRowsAsTheyCome(const std::string& name, geo2d::nodestore::StoreRows& rows,
                                 const geo2d::nodestore::RowProgress& progress,
                                 geo2d::nodestore::RowArrival& arrival, std::string* error) {
    geo2d::nodestore::NodeStoreBackend* store = geo2d::nodestore::FindStore(name);
    if (store && store->ReadRowsAsTheyCome(rows, progress, arrival)) return true;
    *error = store ? store->LastError() : "the store is not mounted";
    return false;
}

// The batch the host opened around reading is dropped first: a store still
// acquired cannot be unmounted.
void UnmountRefusedWorkspace(const std::string& name) {
    auto* file = dynamic_cast<geo2d::nodestore::SqliteNodeStore*>(geo2d::nodestore::FindStore(name));
    if (file) file->KeepFileAsItIs();
    while (geo2d::nodestore::AcquireDepth(name) > 1) ReleasePlexor(name.c_str());
    if (geo2d::nodestore::AcquireDepth(name) == 1) geo2d::nodestore::ReleaseDiscardingBatch(name);
    geo2d::nodestore::Unmount(name);
}

std::vector<std::string> WorkspaceFileProblems(const std::string& name, int limit) {
    auto* file = dynamic_cast<geo2d::nodestore::SqliteNodeStore*>(geo2d::nodestore::FindStore(name));
    return file ? file->FileProblems(limit) : std::vector<std::string>();
}

}  // namespace geo2d::host
