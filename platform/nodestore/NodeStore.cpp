// The registry of mounted stores, the paths within a store, and the store
// access functions AcquirePlexor and ReleasePlexor that the library calls.
#include "platform/nodestore/NodeStore.h"

#include <map>
#include <utility>
#include <vector>

#include "platform/nodestore/MemoryNodeStore.h"
#include "platform/nodestore/MountedStore.h"
#include "platform/nodestore/SqliteNodeStore.h"

namespace geo2d::nodestore {

namespace {

// A node path never runs deeper than this; a longer chain of parents can
// only come from a damaged file and must not hang the host.
constexpr int kMaxDepth = 1 << 20;

struct Registry {
    std::map<std::string, std::unique_ptr<MountedStore>> stores;
    long long lastSerial = 0;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

bool NameIsFree(const std::string& name, std::string& error) {
    if (name.empty()) {
        error = "a store needs a name";
        return false;
    }
    if (TheRegistry().stores.count(name)) {
        error = "a store named \"" + name + "\" is mounted already";
        return false;
    }
    return true;
}

}  // namespace

MountedStore::MountedStore(const std::string& name, std::unique_ptr<NodeStoreBackend> store, long long serial)
    : CPlexor(name), m_pStore(std::move(store)), m_nSerial(serial) {}

// The library ignores the result; it is 1 when the subtree went, 0 when the
// path names no node, names the top node, or the store failed.
// A path asked for just before (the walk that removes sub-nodes reads each
// one's path, then removes it) names its node without a walk down: the node
// answered for it, while it exists, is the node at that path.
long MountedStore::Remove(const char* path) {
    if (!path) return 0;
    ForgetMovedPaths();
    if (m_nLastPathNode != kNoNode && m_strLastPath == path && m_pStore->Remove(m_nLastPathNode)) return 1;
    NodeId node = Resolve(path);
    if (node == kNoNode || node == m_pStore->TopNode()) return 0;
    return m_pStore->Remove(node) ? 1 : 0;
}

NodeId MountedStore::Resolve(const char* path) {
    std::string rest(path ? path : "");
    if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    NodeId node = m_pStore->TopNode();
    if (rest.empty()) return node;
    size_t start = 0;
    while (node != kNoNode) {
        size_t slash = rest.find('/', start);
        std::string name = rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (name.empty()) return kNoNode;
        node = m_pStore->FindSubNode(node, name);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return node;
}

void MountedStore::ForgetMovedPaths() {
    const long long changes = m_pStore->PlaceChanges();
    if (changes == m_nPlaceChanges) return;
    m_nPlaceChanges = changes;
    m_recentPaths.clear();
    m_nRecentPathBytes = 0;
    m_nLastPathNode = kNoNode;
    m_strLastPath.clear();
}

bool MountedStore::PathOf(NodeId node, std::string& path) {
    ForgetMovedPaths();
    const NodeId top = m_pStore->TopNode();
    if (node == top) {
        path = "/";
        return true;
    }
    auto known = m_recentPaths.find(node);
    if (known != m_recentPaths.end()) {
        if (!m_pStore->Exists(node)) return false;
        path = known->second;
        m_nLastPathNode = node;
        m_strLastPath = path;
        return true;
    }
    // Up to the top, or to an ancestor whose path is known: it exists, since
    // the node below it does.
    std::vector<std::string> names;
    std::string joined;
    NodeId parentOfNode = kNoNode;
    for (NodeId at = node; at != top; ) {
        NodeId parent = kNoNode;
        std::string name;
        if (names.size() == static_cast<size_t>(kMaxDepth) || !m_pStore->GetParentAndName(at, parent, name) ||
            parent == kNoNode)
            return false;
        if (names.empty()) parentOfNode = parent;
        names.push_back(std::move(name));
        auto above = m_recentPaths.find(parent);
        if (above != m_recentPaths.end()) {
            joined = above->second;
            break;
        }
        at = parent;
    }
    for (auto it = names.rbegin(); it != names.rend(); ++it) joined += "/" + *it;
    // The parent's path too, which the node's siblings need next (a walk
    // of sub-nodes after the entries were forgotten).
    if (parentOfNode != top && m_recentPaths.count(parentOfNode) == 0)
        RememberPath(parentOfNode, joined.substr(0, joined.size() - names.front().size() - 1));
    RememberPath(node, joined);
    path = joined;
    m_nLastPathNode = node;
    m_strLastPath = joined;
    return true;
}

// Forgets everything once the entries outgrow their bound: a walk needs
// only the last few, and starts again from one question per level.
void MountedStore::RememberPath(NodeId node, const std::string& path) {
    constexpr size_t kMaxEntries = 4096, kMaxBytes = size_t(16) << 20;
    if (m_recentPaths.size() >= kMaxEntries || m_nRecentPathBytes + path.size() > kMaxBytes) {
        m_recentPaths.clear();
        m_nRecentPathBytes = 0;
    }
    if (path.size() > kMaxBytes) return;
    m_recentPaths.emplace(node, path);
    m_nRecentPathBytes += path.size();
}

MountedStore* FindMounted(const std::string& name) {
    auto& stores = TheRegistry().stores;
    auto it = stores.find(name);
    return it == stores.end() ? nullptr : it->second.get();
}

bool MountStore(const std::string& name, std::unique_ptr<NodeStoreBackend> store, std::string& error) {
    if (!store) {
        error = "no store to mount";
        return false;
    }
    if (!NameIsFree(name, error)) return false;
    Registry& registry = TheRegistry();
    registry.stores[name] = std::make_unique<MountedStore>(name, std::move(store), ++registry.lastSerial);
    return true;
}

bool MountMemoryStore(const std::string& name, std::string* error) {
    std::string reason;
    bool ok = MountStore(name, std::make_unique<MemoryNodeStore>(), reason);
    SetError(error, reason);
    return ok;
}

bool MountSqliteStore(const std::string& name, const std::string& path, std::string& error) {
    // The name is checked first, so that a refused mount never locks the file.
    if (!NameIsFree(name, error)) return false;
    std::unique_ptr<SqliteNodeStore> store = SqliteNodeStore::Open(path, error);
    return store && MountStore(name, std::move(store), error);
}

bool Unmount(const std::string& name, std::string* error) {
    MountedStore* store = FindMounted(name);
    if (!store) {
        SetError(error, "no store named \"" + name + "\" is mounted");
        return false;
    }
    if (store->m_nDepth > 0) {
        SetError(error, "the store \"" + name + "\" is in use (acquired and not yet released)");
        return false;
    }
    TheRegistry().stores.erase(name);
    return true;
}

void UnmountAll() {
    auto& stores = TheRegistry().stores;
    for (auto& entry : stores) {
        if (entry.second->m_nDepth > 0) entry.second->Store().RollbackBatch();
    }
    stores.clear();
}

bool ReleaseDiscardingBatch(const std::string& name, std::string* error) {
    MountedStore* store = FindMounted(name);
    if (!store || store->m_nDepth != 1) {
        SetError(error, "the store \"" + name + "\" is not acquired exactly once");
        return false;
    }
    store->m_nDepth = 0;
    if (store->Store().RollbackBatch()) return true;
    SetError(error, store->Store().LastError());
    store->Store().CommitBatch();
    return false;
}

bool IsMounted(const std::string& name) { return FindMounted(name) != nullptr; }

int AcquireDepth(const std::string& name) {
    MountedStore* store = FindMounted(name);
    return store ? store->m_nDepth : 0;
}

NodeStoreBackend* FindStore(const std::string& name) {
    MountedStore* store = FindMounted(name);
    return store ? &store->Store() : nullptr;
}

NodeId FindNodeAt(const std::string& name, const std::string& path) {
    MountedStore* store = FindMounted(name);
    return store ? store->Resolve(path.c_str()) : kNoNode;
}

}  // namespace geo2d::nodestore

using geo2d::nodestore::FindMounted;
using geo2d::nodestore::MountedStore;

// The first acquisition opens the batch; a store whose batch can't be opened
// is not available (null), so no change is made outside the caller's batch.
CPlexor* AcquirePlexor(const char* name) {
    MountedStore* store = name ? FindMounted(name) : nullptr;
    if (!store) return nullptr;
    if (store->m_nDepth == 0 && !store->Store().BeginBatch()) return nullptr;
    ++store->m_nDepth;
    return store;
}

// The last release commits the batch: 1 when that worked (or when an inner
// release only ended its use), 0 when nothing was acquired or the commit
// failed, in which case the batch's changes are gone.
long ReleasePlexor(const char* name) {
    MountedStore* store = name ? FindMounted(name) : nullptr;
    if (!store || store->m_nDepth == 0) return 0;
    if (--store->m_nDepth > 0) return 1;
    return store->Store().CommitBatch() ? 1 : 0;
}
