// The registry's record of one mounted store, which is the CPlexor that
// AcquirePlexor hands out. Internal to the node-store library: hosts use
// NodeStore.h, the library uses pxnode/PxNode.h.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/nodestore/NodeStoreBackend.h"
#include "pxnode/PxNode.h"

namespace geo2d::nodestore {

class MountedStore final : public CPlexor {
public:
    MountedStore(const std::string& name, std::unique_ptr<NodeStoreBackend> store, long long serial);

    long Remove(const char* path) override;

    NodeStoreBackend& Store() { return *m_pStore; }
    // Unique for each mount in the process: a handle remembers it, so that
    // it never reaches a later store mounted under the same name.
    long long Serial() const { return m_nSerial; }
    // The node at path ("" or "/" is the top node; segments are separated by
    // single '/'), or kNoNode.
    NodeId Resolve(const char* path);
    // The path of node, "/" for the top node; false when node is gone.
    // One question to the store when node's parent was asked for lately (a
    // walk down the tree, an add below the last node added), so that the
    // cost in store calls does not grow with the node's depth.
    bool PathOf(NodeId node, std::string& path);

    int m_nDepth = 0;

private:
    void RememberPath(NodeId node, const std::string& path);

    std::unique_ptr<NodeStoreBackend> m_pStore;
    long long m_nSerial;
    // Forgets the paths below once nodes may have changed their place.
    void ForgetMovedPaths();

    // Paths asked for lately. A node's path changes only when a node above
    // it, or itself, is moved (ids are never reused), so an entry is right
    // as long as its node exists and the store's PlaceChanges stays as it
    // was when the entry was made; bounded in size.
    std::unordered_map<NodeId, std::string> m_recentPaths;
    long long m_nPlaceChanges = 0;
    size_t m_nRecentPathBytes = 0;
    // The last path answered (the top node's aside) and its node.
    NodeId m_nLastPathNode = kNoNode;
    std::string m_strLastPath;
};

// The store mounted under name, or null.
MountedStore* FindMounted(const std::string& name);

}  // namespace geo2d::nodestore
