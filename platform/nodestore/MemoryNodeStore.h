// A node store held in memory: the store of tests and of a shell started
// without a workspace file. It forgets everything when it is destroyed; a
// batch is only a bracket here (there is nothing to commit), so a batch
// cannot be rolled back.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/containers/NumberedNames.h"
#include "platform/nodestore/NodeStoreBackend.h"

namespace geo2d::nodestore {

class MemoryNodeStore : public NodeStoreBackend {
public:
    MemoryNodeStore();

    NodeId TopNode() override;
    bool Exists(NodeId node) override;
    bool GetParentAndName(NodeId node, NodeId& parent, std::string& name) override;
    NodeId FindSubNode(NodeId parent, const std::string& name) override;
    NodeId CreateSubNode(NodeId parent, const std::string& name) override;
    NodeId CreateSubNodeUnderFreeName(NodeId parent, const std::string& name) override;
    long long CountSubNodes(NodeId node) override;
    Step NextSubNode(NodeId parent, long long after, SubNodeEntry& entry) override;
    bool Remove(NodeId node) override;
    bool MoveNode(NodeId node, NodeId newParent, NodeId before, std::string& name) override;
    bool GetAlias(NodeId node, std::string& alias) override;
    bool SetAlias(NodeId node, const std::string& alias) override;
    bool GetOwnUrl(NodeId node, bool& hasOwn, std::string& url) override;
    bool SetOwnUrl(NodeId node, bool clear, const std::string& url) override;
    bool SetValue(NodeId node, const std::string& key, const std::string& value) override;
    bool GetValue(NodeId node, const std::string& key, std::string& value) override;
    bool RemoveValue(NodeId node, const std::string& key) override;
    bool GetValueNames(NodeId node, std::vector<std::string>& names) override;
    bool BeginBatch() override;
    bool CommitBatch() override;
    bool RollbackBatch() override;
    std::string LastError() const override;

private:
    // A node's sub-nodes in order: (order key, id) pairs, appended with
    // increasing keys, so the list stays sorted. A removed sub-node leaves a
    // hole (id kNoNode) until the holes are as many as the live entries.
    struct SubNodes {
        std::vector<std::pair<long long, NodeId>> entries;
        size_t live = 0;
        long long lastOrder = 0;
    };
    struct Node {
        NodeId parent = kNoNode;
        long long order = 0;
        std::string name;
        // The alias, the node's own URL and its values, one entry after the
        // other (see MemoryNodeStore.cpp): a node of the workspace keeps a
        // handful of short texts, and one string holds them with no
        // allocation per text.
        std::string record;
        // Null until the node's first sub-node.
        std::unique_ptr<SubNodes> subNodes;
    };
    // Finds a node by (parent, name): the set holds ids and hashes the
    // parent and name of the node each one names; the id kNoNode stands for
    // the (parent, name) being looked up (m_nProbeParent, m_pProbeName).
    struct NameHash {
        const MemoryNodeStore* store;
        size_t operator()(NodeId id) const;
    };
    struct SameName {
        const MemoryNodeStore* store;
        bool operator()(NodeId a, NodeId b) const;
    };

    Node* Find(NodeId node);
    bool Fail(const char* what);
    void EraseSubtree(NodeId node);
    void Unlink(Node& parent, long long order);
    // Why node may not move under newParent before `before`, or null.
    const char* MoveRefusal(NodeId node, NodeId newParent, NodeId before);
    // Appends node, then the sub-nodes of parent from the one with order
    // key from on (all of them when from is 0), each under a fresh key.
    void AppendWithFreshKeys(NodeId parent, NodeId node, long long from);
    // The parent and name that id names (the probe for kNoNode).
    std::pair<NodeId, const std::string*> NameOf(NodeId id) const;
    // The record's tag of a value key; with create false, 0 when the key
    // was never used.
    size_t KeyTag(const std::string& key, bool create);

    std::unordered_map<NodeId, Node> m_nodes;
    std::unordered_set<NodeId, NameHash, SameName> m_names;
    mutable NodeId m_nProbeParent = kNoNode;
    mutable const std::string* m_pProbeName = nullptr;
    // Value keys by tag - 2 (tags 0 and 1 are the alias and the URL).
    std::vector<std::string> m_keys;
    std::unordered_map<std::string, size_t> m_keyTags;
    // Where the numbers of taken sub-node names go on, by parent; only
    // parents that were given a taken name have one. Every change of the
    // tree comes through this store, so it is told of each name that goes.
    std::unordered_map<NodeId, containers::NumberedNames> m_numbered;
    NodeId m_nTop = kNoNode;
    NodeId m_nLastId = kNoNode;
    std::string m_strError;
};

}  // namespace geo2d::nodestore
