// The failing store: every operation asks the switches first and either
// fails with an injected error or passes through to the wrapped store.
#include "platform/nodestore/FaultInjectingNodeStore.h"

#include <utility>

namespace geo2d::nodestore {

// Owns the wrapped store but only shares the switches, so a test holding the other pointer can
// change them between calls. Both pointers are used without a null check and must be set.
FaultInjectingNodeStore::FaultInjectingNodeStore(std::unique_ptr<NodeStoreBackend> inner,
                                                 std::shared_ptr<FaultSwitches> switches)
    : m_pInner(std::move(inner)), m_pSwitches(std::move(switches)) {}

// Clearing the message first means that a read let through leaves LastError to the wrapped store,
// not to an earlier injected failure.
bool FaultInjectingNodeStore::ReadFails() {
    m_strError.clear();
    if (!m_pSwitches->failReads) return false;
    m_strError = "injected read failure";
    return true;
}

// Decides a write's fate and does the counting, so it must run exactly once per write. With
// writesBeforeFailure at 2, two writes pass (2 to 1 to 0) and the third fails; the count then
// stays at 0, so later writes fail too until the test changes it.
bool FaultInjectingNodeStore::WriteFails() {
    m_strError.clear();
    FaultSwitches& s = *m_pSwitches;
    bool fails = s.failWrites || s.writesBeforeFailure == 0;
    if (fails) {
        m_strError = "injected write failure";
        return true;
    }
    // A negative count means no limit and is left alone; counting it down would lose nothing but
    // its meaning as a fixed marker.
    if (s.writesBeforeFailure > 0) --s.writesBeforeFailure;
    // Counted before the wrapped store is called, so a write which that store then refuses is
    // included.
    ++s.writesPassed;
    return false;
}

// The top node is known without asking the file, so it never fails.
NodeId FaultInjectingNodeStore::TopNode() { return m_pInner->TopNode(); }

bool FaultInjectingNodeStore::Exists(NodeId node) { return !ReadFails() && m_pInner->Exists(node); }

// On an injected failure the wrapped store is not called, so parent and name keep the caller's
// values.
bool FaultInjectingNodeStore::GetParentAndName(NodeId node, NodeId& parent, std::string& name) {
    return !ReadFails() && m_pInner->GetParentAndName(node, parent, name);
}

// An injected failure gives kNoNode, as a missing name does; the answer alone does not tell them
// apart.
NodeId FaultInjectingNodeStore::FindSubNode(NodeId parent, const std::string& name) {
    return ReadFails() ? kNoNode : m_pInner->FindSubNode(parent, name);
}

NodeId FaultInjectingNodeStore::CreateSubNode(NodeId parent, const std::string& name) {
    return WriteFails() ? kNoNode : m_pInner->CreateSubNode(parent, name);
}

// One write, whatever the names it looks at.
NodeId FaultInjectingNodeStore::CreateSubNodeUnderFreeName(NodeId parent, const std::string& name) {
    return WriteFails() ? kNoNode : m_pInner->CreateSubNodeUnderFreeName(parent, name);
}

long long FaultInjectingNodeStore::CountSubNodes(NodeId node) {
    return ReadFails() ? -1 : m_pInner->CountSubNodes(node);
}

// Failed rather than End, so a walk cut short differs from one that is finished.
Step FaultInjectingNodeStore::NextSubNode(NodeId parent, long long after, SubNodeEntry& entry) {
    return ReadFails() ? Step::Failed : m_pInner->NextSubNode(parent, after, entry);
}

bool FaultInjectingNodeStore::Remove(NodeId node) { return !WriteFails() && m_pInner->Remove(node); }

bool FaultInjectingNodeStore::MoveNode(NodeId node, NodeId newParent, NodeId before, std::string& name) {
    return !WriteFails() && m_pInner->MoveNode(node, newParent, before, name);
}

bool FaultInjectingNodeStore::GetAlias(NodeId node, std::string& alias) {
    return !ReadFails() && m_pInner->GetAlias(node, alias);
}

bool FaultInjectingNodeStore::SetAlias(NodeId node, const std::string& alias) {
    return !WriteFails() && m_pInner->SetAlias(node, alias);
}

bool FaultInjectingNodeStore::GetOwnUrl(NodeId node, bool& hasOwn, std::string& url) {
    return !ReadFails() && m_pInner->GetOwnUrl(node, hasOwn, url);
}

bool FaultInjectingNodeStore::SetOwnUrl(NodeId node, bool clear, const std::string& url) {
    return !WriteFails() && m_pInner->SetOwnUrl(node, clear, url);
}

bool FaultInjectingNodeStore::SetValue(NodeId node, const std::string& key, const std::string& value) {
    return !WriteFails() && m_pInner->SetValue(node, key, value);
}

bool FaultInjectingNodeStore::GetValue(NodeId node, const std::string& key, std::string& value) {
    return !ReadFails() && m_pInner->GetValue(node, key, value);
}

bool FaultInjectingNodeStore::RemoveValue(NodeId node, const std::string& key) {
    return !WriteFails() && m_pInner->RemoveValue(node, key);
}

bool FaultInjectingNodeStore::GetValueNames(NodeId node, std::vector<std::string>& names) {
    return !ReadFails() && m_pInner->GetValueNames(node, names);
}

// Neither asks the switches nor uses up the write countdown.
bool FaultInjectingNodeStore::BeginBatch() { return m_pInner->BeginBatch(); }

bool FaultInjectingNodeStore::CommitBatch() {
    if (!m_pSwitches->failCommit) return m_pInner->CommitBatch();
    // A commit that fails takes the batch with it, as a real one does.
    m_pInner->RollbackBatch();
    // Set after the rollback, whose result is ignored; LastError prefers this text to the wrapped
    // store's.
    m_strError = "injected commit failure";
    return false;
}

bool FaultInjectingNodeStore::RollbackBatch() { return m_pInner->RollbackBatch(); }

std::string FaultInjectingNodeStore::LastError() const {
    return m_strError.empty() ? m_pInner->LastError() : m_strError;
}

}  // namespace geo2d::nodestore
