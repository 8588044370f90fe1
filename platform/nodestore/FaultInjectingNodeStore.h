// A store that fails on purpose, for tests: it wraps a real store and makes
// chosen kinds of operation fail (as a full disk or a damaged file would), so
// a test can show that callers which ignore results go on soundly and that
// nothing half-done is left behind.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/nodestore/NodeStoreBackend.h"

namespace geo2d::nodestore {

// Which operations fail. The test keeps a shared pointer and may change the
// switches while the store is mounted.
struct FaultSwitches {
    bool failReads = false;    // lookups, walks, getters
    bool failWrites = false;   // creating, removing, setting
    bool failCommit = false;   // CommitBatch
    // When not negative: this many further writes succeed, then writes fail.
    int writesBeforeFailure = -1;
    // Counts the writes that were let through to the wrapped store.
    int writesPassed = 0;
};

class FaultInjectingNodeStore : public NodeStoreBackend {
public:
    FaultInjectingNodeStore(std::unique_ptr<NodeStoreBackend> inner, std::shared_ptr<FaultSwitches> switches);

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
    long long PlaceChanges() const override { return m_pInner->PlaceChanges(); }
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
    bool ReadFails();
    bool WriteFails();

    std::unique_ptr<NodeStoreBackend> m_pInner;
    std::shared_ptr<FaultSwitches> m_pSwitches;
    std::string m_strError;
};

}  // namespace geo2d::nodestore
