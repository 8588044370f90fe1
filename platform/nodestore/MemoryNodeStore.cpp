// The in-memory node store: a map of nodes by id, each with its sub-nodes
// indexed by order key (for walks) and by name (for lookups), so that every
// operation costs the same on a large tree as on a small one.
#include "platform/nodestore/MemoryNodeStore.h"

#include <algorithm>

namespace geo2d::nodestore {

MemoryNodeStore::MemoryNodeStore() {
    m_nTop = ++m_nLastId;
    m_nodes[m_nTop] = Node();
}

MemoryNodeStore::Node* MemoryNodeStore::Find(NodeId node) {
    auto it = m_nodes.find(node);
    return it == m_nodes.end() ? nullptr : &it->second;
}

bool MemoryNodeStore::Fail(const char* what) {
    m_strError = what;
    return false;
}

NodeId MemoryNodeStore::TopNode() { return m_nTop; }

bool MemoryNodeStore::Exists(NodeId node) { return Find(node) != nullptr; }

bool MemoryNodeStore::GetParentAndName(NodeId node, NodeId& parent, std::string& name) {
    Node* n = Find(node);
    if (!n) return Fail("no such node");
    parent = n->parent;
    name = n->name;
    return true;
}

NodeId MemoryNodeStore::FindSubNode(NodeId parent, const std::string& name) {
    Node* p = Find(parent);
    if (!p) { Fail("no such node"); return kNoNode; }
    auto it = p->subByName.find(name);
    return it == p->subByName.end() ? kNoNode : it->second;
}

NodeId MemoryNodeStore::CreateSubNode(NodeId parent, const std::string& name) {
    if (!IsValidNodeName(name)) {
        Fail("a node name must not be empty or contain '/'");
        return kNoNode;
    }
    Node* p = Find(parent);
    if (!p) { Fail("no such node"); return kNoNode; }
    if (p->subByName.count(name)) {
        Fail("a sub-node of that name exists already");
        return kNoNode;
    }
    NodeId id = ++m_nLastId;
    Node child;
    child.parent = parent;
    child.order = ++p->lastOrder;
    child.name = name;
    p->subByOrder[child.order] = id;
    p->subByName[name] = id;
    m_nodes[id] = std::move(child);
    return id;
}

long long MemoryNodeStore::CountSubNodes(NodeId node) {
    Node* n = Find(node);
    if (!n) { Fail("no such node"); return -1; }
    return static_cast<long long>(n->subByOrder.size());
}

Step MemoryNodeStore::NextSubNode(NodeId parent, long long after, SubNodeEntry& entry) {
    Node* p = Find(parent);
    if (!p) { Fail("no such node"); return Step::Failed; }
    auto it = p->subByOrder.upper_bound(after);
    if (it == p->subByOrder.end()) return Step::End;
    entry.id = it->second;
    entry.order = it->first;
    entry.name = m_nodes.at(it->second).name;
    return Step::Found;
}

void MemoryNodeStore::EraseSubtree(NodeId node) {
    std::vector<NodeId> pending{node};
    while (!pending.empty()) {
        NodeId id = pending.back();
        pending.pop_back();
        auto it = m_nodes.find(id);
        for (const auto& sub : it->second.subByOrder) pending.push_back(sub.second);
        m_nodes.erase(it);
    }
}

bool MemoryNodeStore::Remove(NodeId node) {
    if (node == m_nTop) return Fail("the top node cannot be removed");
    Node* n = Find(node);
    if (!n) return Fail("no such node");
    Node& parent = m_nodes.at(n->parent);
    parent.subByOrder.erase(n->order);
    parent.subByName.erase(n->name);
    EraseSubtree(node);
    return true;
}

bool MemoryNodeStore::GetAlias(NodeId node, std::string& alias) {
    Node* n = Find(node);
    if (!n) return Fail("no such node");
    alias = n->alias;
    return true;
}

bool MemoryNodeStore::SetAlias(NodeId node, const std::string& alias) {
    Node* n = Find(node);
    if (!n) return Fail("no such node");
    n->alias = alias;
    return true;
}

bool MemoryNodeStore::GetOwnUrl(NodeId node, bool& hasOwn, std::string& url) {
    Node* n = Find(node);
    if (!n) return Fail("no such node");
    hasOwn = n->hasOwnUrl;
    url = n->url;
    return true;
}

bool MemoryNodeStore::SetOwnUrl(NodeId node, bool clear, const std::string& url) {
    Node* n = Find(node);
    if (!n) return Fail("no such node");
    n->hasOwnUrl = !clear;
    n->url = clear ? std::string() : url;
    return true;
}

bool MemoryNodeStore::SetValue(NodeId node, const std::string& key, const std::string& value) {
    Node* n = Find(node);
    if (!n) return Fail("no such node");
    for (auto& kv : n->values) {
        if (kv.first == key) {
            kv.second = value;
            return true;
        }
    }
    n->values.emplace_back(key, value);
    return true;
}

bool MemoryNodeStore::GetValue(NodeId node, const std::string& key, std::string& value) {
    Node* n = Find(node);
    if (!n) return Fail("no such node");
    for (const auto& kv : n->values) {
        if (kv.first == key) {
            value = kv.second;
            return true;
        }
    }
    return Fail("no value of that name");
}

bool MemoryNodeStore::RemoveValue(NodeId node, const std::string& key) {
    Node* n = Find(node);
    if (!n) return Fail("no such node");
    auto it = std::find_if(n->values.begin(), n->values.end(),
                           [&key](const auto& kv) { return kv.first == key; });
    if (it == n->values.end()) return Fail("no value of that name");
    n->values.erase(it);
    return true;
}

bool MemoryNodeStore::GetValueNames(NodeId node, std::vector<std::string>& names) {
    Node* n = Find(node);
    if (!n) return Fail("no such node");
    names.clear();
    for (const auto& kv : n->values) names.push_back(kv.first);
    return true;
}

bool MemoryNodeStore::BeginBatch() { return true; }

bool MemoryNodeStore::CommitBatch() { return true; }

bool MemoryNodeStore::RollbackBatch() { return Fail("an in-memory store cannot roll a batch back"); }

std::string MemoryNodeStore::LastError() const { return m_strError; }

}  // namespace geo2d::nodestore
