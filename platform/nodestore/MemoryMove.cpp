// Moving a node of the in-memory store under another parent or to another
// place among its siblings; see NodeStoreBackend::MoveNode.
#include "platform/nodestore/MemoryNodeStore.h"

#include <algorithm>

namespace geo2d::nodestore {

// Answers the reason a move is not allowed, or null when it is. Existence is checked before the
// climb because m_nodes.at throws on an unknown id. The climb starts at newParent itself, so
// moving a node into itself is refused along with moving it below a descendant.
const char* MemoryNodeStore::MoveRefusal(NodeId node, NodeId newParent, NodeId before) {
    if (node == m_nTop) return "the top node cannot be moved";
    if (!Find(node) || !Find(newParent)) return "no such node";
    for (NodeId at = newParent; at != kNoNode; at = m_nodes.at(at).parent)
        if (at == node) return "a node cannot be moved beneath itself";
    if (before == kNoNode) return nullptr;
    Node* b = Find(before);
    if (!b || b->parent != newParent) return "the node to go before is not a sub-node of the new parent";
    return nullptr;
}

// Puts node before the entry with key from, or last when from is 0, by giving it and all live
// entries behind it new, higher keys. With A1 B2 and the moved C, from 2 and lastOrder 3, the list
// becomes A1 C4 B5, still sorted for the binary searches.
void MemoryNodeStore::AppendWithFreshKeys(NodeId parent, NodeId node, long long from) {
    Node& p = m_nodes.at(parent);
    if (!p.subNodes) p.subNodes = std::make_unique<SubNodes>();
    SubNodes& subNodes = *p.subNodes;
    std::vector<NodeId> after;
    if (from > 0) {
        auto it = std::lower_bound(subNodes.entries.begin(), subNodes.entries.end(), from,
                                   [](const std::pair<long long, NodeId>& e, long long order) { return e.first < order; });
        for (auto at = it; at != subNodes.entries.end(); ++at)
            if (at->second != kNoNode) after.push_back(at->second);
        // Holes were never counted as live, so only the collected entries are subtracted; the loop
        // below counts them again.
        subNodes.live -= after.size();
        subNodes.entries.erase(it, subNodes.entries.end());
    }
    after.insert(after.begin(), node);
    for (NodeId id : after) {
        const long long order = ++subNodes.lastOrder;
        subNodes.entries.emplace_back(order, id);
        ++subNodes.live;
        m_nodes.at(id).order = order;
    }
}

// The node leaves the name set while it still has its old parent and name:
// the set reads them to find it.
bool MemoryNodeStore::MoveNode(NodeId node, NodeId newParent, NodeId before, std::string& name) {
    if (const char* refusal = MoveRefusal(node, newParent, before)) return Fail(refusal);
    Node* n = Find(node);
    name = n->name;
    // Already in place: name is filled in, and no keys change.
    if (before == node) return true;
    const NodeId oldParent = n->parent;
    // Under the same parent this search would find the node itself and renumber it needlessly.
    if (oldParent != newParent && FindSubNode(newParent, name) != kNoNode)
        name = m_numbered[newParent].FirstFree(
            name, [this, newParent](const std::string& candidate) { return FindSubNode(newParent, candidate) != kNoNode; });
    m_names.erase(node);
    Unlink(m_nodes.at(oldParent), n->order);
    // Must read n->name before it is overwritten below.
    if (oldParent != newParent) {
        auto numbered = m_numbered.find(oldParent);
        if (numbered != m_numbered.end()) numbered->second.Released(n->name);
    }
    n->parent = newParent;
    n->name = name;
    m_names.insert(node);
    AppendWithFreshKeys(newParent, node, before == kNoNode ? 0 : m_nodes.at(before).order);
    NotePlaceChange();
    return true;
}

}  // namespace geo2d::nodestore
