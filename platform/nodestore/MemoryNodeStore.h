// A node store held in memory: the store of tests and of a shell started
// without a workspace file. It forgets everything when it is destroyed; a
// batch is only a bracket here (there is nothing to commit), so a batch
// cannot be rolled back.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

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
    long long CountSubNodes(NodeId node) override;
    Step NextSubNode(NodeId parent, long long after, SubNodeEntry& entry) override;
    bool Remove(NodeId node) override;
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
    struct Node {
        NodeId parent = kNoNode;
        long long order = 0;
        std::string name;
        std::string alias;
        bool hasOwnUrl = false;
        std::string url;
        // Few per node; kept in the order they were first set.
        std::vector<std::pair<std::string, std::string>> values;
        std::map<long long, NodeId> subByOrder;
        std::unordered_map<std::string, NodeId> subByName;
        long long lastOrder = 0;
    };

    Node* Find(NodeId node);
    bool Fail(const char* what);
    void EraseSubtree(NodeId node);

    std::unordered_map<NodeId, Node> m_nodes;
    NodeId m_nTop = kNoNode;
    NodeId m_nLastId = kNoNode;
    std::string m_strError;
};

}  // namespace geo2d::nodestore
