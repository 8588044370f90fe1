// The rows of a store and the tree they describe; see StoreRows.h.
#include "platform/nodestore/StoreRows.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <utility>

namespace geo2d::nodestore {

namespace {

std::string Plural(size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// One node's own columns and values through the store's ordinary calls.
bool ReadOneNode(NodeStoreBackend& store, NodeId id, StoreRows& rows, long long& nextValueRow) {
    NodeRow row;
    row.id = id;
    std::vector<std::string> names;
    if (!store.GetParentAndName(id, row.parent, row.name) || !store.GetAlias(id, row.alias) ||
        !store.GetOwnUrl(id, row.hasUrl, row.url) || !store.GetValueNames(id, names))
        return false;
    row.subCount = store.CountSubNodes(id);
    for (const std::string& name : names) {
        ValueRow value;
        value.row = ++nextValueRow;
        value.node = id;
        value.name = name;
        if (!store.GetValue(id, name, value.value)) return false;
        rows.values.push_back(std::move(value));
    }
    rows.nodes.push_back(std::move(row));
    return true;
}

}  // namespace

std::string QuoteBytes(const std::string& bytes) {
    std::string out = "\"";
    for (char c : bytes) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '"' || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Breadth first with a queue of ids: no recursion, whatever the depth. The
// order keys come from the parent's walk; the last key handed out is not
// visible through these calls, so the highest key there is stands for it.
bool ReadRowsByWalking(NodeStoreBackend& store, StoreRows& rows) {
    rows = StoreRows();
    rows.top = store.TopNode();
    std::vector<std::pair<NodeId, long long>> queue = {{rows.top, 0}};
    long long valueRow = 0;
    for (size_t at = 0; at < queue.size(); ++at) {
        if (!ReadOneNode(store, queue[at].first, rows, valueRow)) return false;
        NodeRow& row = rows.nodes.back();
        row.order = queue[at].second;
        SubNodeEntry entry;
        Step step;
        for (long long after = 0; (step = store.NextSubNode(row.id, after, entry)) == Step::Found; after = entry.order) {
            queue.emplace_back(entry.id, entry.order);
            row.lastOrder = std::max(row.lastOrder, entry.order);
        }
        if (step == Step::Failed) return false;
    }
    std::sort(rows.nodes.begin(), rows.nodes.end(),
              [](const NodeRow& a, const NodeRow& b) { return a.id < b.id; });
    return true;
}

bool NodeStoreBackend::ReadRows(StoreRows& rows, const RowProgress&) { return ReadRowsByWalking(*this, rows); }

void FinishBranchRows(StoreRows& rows, NodeId branch) {
    std::sort(rows.nodes.begin(), rows.nodes.end(), [](const NodeRow& a, const NodeRow& b) { return a.id < b.id; });
    // Each node's values in the order they were first set; the nodes' runs
    // may come in any order. Sorted by position, then moved once.
    std::vector<size_t> order(rows.values.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    const std::vector<ValueRow>& values = rows.values;
    std::sort(order.begin(), order.end(), [&values](size_t a, size_t b) {
        return values[a].node != values[b].node ? values[a].node < values[b].node : values[a].row < values[b].row;
    });
    std::vector<ValueRow> sorted;
    sorted.reserve(order.size());
    for (size_t at : order) sorted.push_back(std::move(rows.values[at]));
    rows.values.swap(sorted);
    std::vector<NodeId> above;
    for (NodeId at = branch; at != rows.top;) {
        auto row = std::lower_bound(rows.nodes.begin(), rows.nodes.end(), at,
                                    [](const NodeRow& r, NodeId id) { return r.id < id; });
        if (row == rows.nodes.end() || row->id != at || row->parent == at) return;
        above.push_back(at = row->parent);
    }
    for (NodeId id : above) {
        auto row = std::lower_bound(rows.nodes.begin(), rows.nodes.end(), id,
                                    [](const NodeRow& r, NodeId wanted) { return r.id < wanted; });
        if (row == rows.nodes.end() || row->id != id) continue;
        row->subCount = 0;
        for (const NodeRow& sub : rows.nodes)
            if (sub.parent == id && sub.id != id) {
                ++row->subCount;
                row->lastOrder = std::max(row->lastOrder, sub.order);
            }
    }
}

// The branch's nodes breadth first below it, then each node above it, each
// given the order its parent's walk finds it at.
bool NodeStoreBackend::ReadBranchRows(NodeId node, StoreRows& rows) {
    rows = StoreRows();
    rows.top = TopNode();
    NodeId parent = kNoNode;
    std::string name;
    if (!GetParentAndName(node, parent, name)) return false;
    long long valueRow = 0;
    std::vector<std::pair<NodeId, long long>> queue = {{node, 0}};
    for (size_t at = 0; at < queue.size(); ++at) {
        if (!ReadOneNode(*this, queue[at].first, rows, valueRow)) return false;
        rows.nodes.back().order = queue[at].second;
        SubNodeEntry entry;
        Step step;
        for (long long after = 0; (step = NextSubNode(queue[at].first, after, entry)) == Step::Found;
             after = entry.order) {
            queue.emplace_back(entry.id, entry.order);
            rows.nodes.back().lastOrder = std::max(rows.nodes.back().lastOrder, entry.order);
        }
        if (step == Step::Failed) return false;
    }
    for (NodeId child = node; child != rows.top; child = parent) {
        SubNodeEntry entry;
        long long after = 0;
        NodeId above = kNoNode;
        if (!GetParentAndName(child, above, name)) return false;
        while (NextSubNode(above, after, entry) == Step::Found && entry.id != child) after = entry.order;
        for (NodeRow& row : rows.nodes)
            if (row.id == child) row.order = entry.order;
        if (!ReadOneNode(*this, above, rows, valueRow)) return false;
        parent = above;
    }
    FinishBranchRows(rows, node);
    return true;
}

bool NodeStoreBackend::ReadRowsAsTheyCome(StoreRows& rows, const RowProgress& progress, RowArrival&) {
    return ReadRows(rows, progress);
}

StoreTree::StoreTree(const StoreRows& rows, Values values)
    : m_rows(rows), m_problems(rows.problems), m_nReadingProblems(rows.problems.size()) {
    const size_t count = rows.nodes.size();
    assert(std::is_sorted(rows.nodes.begin(), rows.nodes.end(),
                          [](const NodeRow& a, const NodeRow& b) { return a.id < b.id; }));
    m_bad.assign(count, 0);
    m_reached.assign(count, 0);
    m_cut.assign(count, 0);
    m_nTop = Find(rows.top);
    if (m_nTop == kNone) Problem("there is no top node (node row " + std::to_string(rows.top) + ")");
    CheckRows();
    OrderSubNodes();
    MarkReached();
    FindDetached();
    CheckCounts();
    if (values == Values::Now) Finish();
}

size_t StoreTree::Find(NodeId id) const {
    auto it = std::lower_bound(m_rows.nodes.begin(), m_rows.nodes.end(), id,
                               [](const NodeRow& row, NodeId wanted) { return row.id < wanted; });
    return it != m_rows.nodes.end() && it->id == id ? static_cast<size_t>(it - m_rows.nodes.begin()) : kNone;
}

std::string StoreTree::Describe(size_t node) const {
    const NodeRow& row = m_rows.nodes[node];
    return "node row " + std::to_string(row.id) + " (" + QuoteBytes(row.name) + ")";
}

// The order and the name of every node but the top, as the store hands them
// out: an order above 0, a name that is not empty and has no '/'.
void StoreTree::CheckRows() {
    m_parent.assign(m_rows.nodes.size(), kNone);
    for (size_t i = 0; i < m_rows.nodes.size(); ++i) {
        const NodeRow& row = m_rows.nodes[i];
        if (i == m_nTop) {
            if (row.parent != kNoNode) Problem("the top " + Describe(i) + " has a parent, " + std::to_string(row.parent));
            continue;
        }
        if (row.sound && row.order <= 0) {
            Problem(Describe(i) + ": its order " + std::to_string(row.order) + " is not above 0");
            m_bad[i] = 1;
        }
        if (row.sound && !IsValidNodeName(row.name)) {
            Problem(Describe(i) + (row.name.empty() ? ": its name is empty" : ": its name contains '/'"));
            m_bad[i] = 1;
        }
        // Siblings come one after another as a rule: the last parent first.
        if (row.parent == row.id) continue;
        m_parent[i] = i > 0 && m_rows.nodes[i - 1].parent == row.parent && m_parent[i - 1] != kNone
                          ? m_parent[i - 1]
                          : Find(row.parent);
    }
}

// Sub-nodes grouped by parent (counted, then placed), each group sorted by
// order; two sub-nodes with one order are reported.
void StoreTree::OrderSubNodes() {
    const size_t count = m_rows.nodes.size();
    m_subStart.assign(count + 1, 0);
    for (size_t i = 0; i < count; ++i)
        if (m_parent[i] != kNone) ++m_subStart[m_parent[i] + 1];
    for (size_t i = 0; i < count; ++i) m_subStart[i + 1] += m_subStart[i];
    m_subNodes.assign(m_subStart[count], kNone);
    std::vector<size_t> fill(m_subStart.begin(), m_subStart.end() - 1);
    for (size_t i = 0; i < count; ++i)
        if (m_parent[i] != kNone) m_subNodes[fill[m_parent[i]]++] = i;
    const auto& nodes = m_rows.nodes;
    for (size_t p = 0; p < count; ++p) {
        auto begin = m_subNodes.begin() + static_cast<long>(m_subStart[p]);
        auto end = m_subNodes.begin() + static_cast<long>(m_subStart[p + 1]);
        std::sort(begin, end, [&nodes](size_t a, size_t b) {
            return nodes[a].order != nodes[b].order ? nodes[a].order < nodes[b].order : nodes[a].id < nodes[b].id;
        });
        for (auto it = begin; it != end && it + 1 != end; ++it)
            if (nodes[*it].order == nodes[*(it + 1)].order)
                Problem(Describe(*it) + " and " + Describe(*(it + 1)) + " have the same order " +
                        std::to_string(nodes[*it].order) + " under " + Describe(p));
    }
}

// Values come grouped by node, and nodes in the order of their ids, as a
// rule: the last owner first, then the node after it.
size_t StoreTree::FindOwner(const ValueRow& value, size_t last) const {
    const size_t count = m_rows.nodes.size();
    if (last != kNone && m_rows.nodes[last].id == value.node) return last;
    if (last != kNone && last + 1 < count && m_rows.nodes[last + 1].id == value.node) return last + 1;
    return Find(value.node);
}

void StoreTree::PlaceValues(size_t end) {
    // The rows may still be read on another thread: their number is not looked at.
    assert(!m_bFinished && end >= m_owner.size());
    size_t last = m_owner.empty() ? kNone : m_owner.back();
    // Room for the values given, growing as a vector would: most often they
    // are every value of the workspace at once.
    if (end > m_owner.capacity()) m_owner.reserve(std::max(end, 2 * m_owner.capacity()));
    for (size_t v = m_owner.size(); v < end; ++v) {
        const ValueRow& value = m_rows.values[v];
        size_t& owner = m_owner.emplace_back(kNone);
        if (!value.sound) continue;
        owner = last = FindOwner(value, last);
        if (owner == kNone) {
            Problem("value row " + std::to_string(value.row) + " (" + QuoteBytes(value.name) + "): its node " +
                    std::to_string(value.node) + " is no node");
            continue;
        }
        if (value.name.empty()) Problem("value row " + std::to_string(value.row) + " of " + Describe(owner) + " has no name");
    }
}

// The value rows' reading problems go after the node rows', where reading
// the rows at once puts them.
void StoreTree::Finish() {
    assert(!m_bFinished);
    m_problems.insert(m_problems.begin() + static_cast<long>(m_nReadingProblems),
                      m_rows.problems.begin() + static_cast<long>(m_nReadingProblems), m_rows.problems.end());
    m_owner.reserve(m_rows.values.size());
    PlaceValues(m_rows.values.size());
    GroupValues();
    std::vector<size_t>().swap(m_owner);
    m_bFinished = true;
}

// The placed values grouped by node: counted, then placed.
void StoreTree::GroupValues() {
    const size_t count = m_rows.nodes.size();
    m_valueStart.assign(count + 1, 0);
    for (size_t owner : m_owner)
        if (owner != kNone) ++m_valueStart[owner + 1];
    for (size_t i = 0; i < count; ++i) m_valueStart[i + 1] += m_valueStart[i];
    m_values.assign(m_valueStart[count], kNone);
    std::vector<size_t> fill(m_valueStart.begin(), m_valueStart.end() - 1);
    for (size_t v = 0; v < m_owner.size(); ++v)
        if (m_owner[v] != kNone) m_values[fill[m_owner[v]]++] = v;
}

void StoreTree::MarkReached() {
    if (m_nTop == kNone) return;
    for (size_t node : Preorder(m_nTop)) m_reached[node] = 1;
}

// Every node not reached belongs below exactly one detached node: follow
// each one's parents until a node seen before, no parent, or a cycle (the
// nodes on the current path are marked 1, finished ones 2).
void StoreTree::FindDetached() {
    std::vector<char> state(m_rows.nodes.size(), 0);
    std::vector<size_t> path;
    size_t unreached = 0;
    for (size_t i = 0; i < m_rows.nodes.size(); ++i) {
        if (m_reached[i]) continue;
        ++unreached;
        path.clear();
        for (size_t at = i; at != kNone && state[at] == 0; at = m_parent[at]) {
            state[at] = 1;
            path.push_back(at);
            const size_t parent = m_parent[at];
            if (parent == kNone) Detach(at);
            else if (state[parent] == 1) DetachCycle(path, parent);
        }
        for (size_t node : path) state[node] = 2;
    }
    std::sort(m_detached.begin(), m_detached.end());
    if (unreached > 0)
        Problem(Plural(unreached, "node is", "nodes are") + " not reached from the top node");
}

// A node whose parent is no node, or itself.
void StoreTree::Detach(size_t node) {
    m_detached.push_back(node);
    const NodeRow& row = m_rows.nodes[node];
    Problem(Describe(node) + (row.parent == row.id ? " is its own parent"
                                                    : ": its parent " + std::to_string(row.parent) + " is no node"));
}

// The cycle is the end of the path from its first node on; it is cut at its
// lowest node, so that walks below it end.
void StoreTree::DetachCycle(const std::vector<size_t>& path, size_t first) {
    std::string members;
    size_t lowest = first;
    for (auto it = std::find(path.begin(), path.end(), first); it != path.end(); ++it) {
        members += (members.empty() ? "" : ", ") + std::to_string(m_rows.nodes[*it].id);
        lowest = std::min(lowest, *it);
    }
    m_detached.push_back(lowest);
    m_cut[lowest] = 1;
    Problem("node rows " + members + " form a cycle of parents");
}

void StoreTree::CheckCounts() {
    for (size_t i = 0; i < m_rows.nodes.size(); ++i) {
        const NodeRow& row = m_rows.nodes[i];
        if (!row.sound) continue;
        const size_t there = SubNodeCount(i);
        if (row.subCount < 0 || static_cast<size_t>(row.subCount) != there)
            Problem(Describe(i) + ": its count of sub-nodes is " + std::to_string(row.subCount) + ", there are " +
                    std::to_string(there));
        if (there > 0) {
            const NodeRow& lastSub = m_rows.nodes[*(SubNodesEnd(i) - 1)];
            if (row.lastOrder < lastSub.order)
                Problem(Describe(i) + ": the last order it handed out is " + std::to_string(row.lastOrder) +
                        ", below the order " + std::to_string(lastSub.order) + " of its " + Describe(*(SubNodesEnd(i) - 1)));
        }
    }
}

size_t StoreTree::FindSubNode(size_t node, const std::string& name) const {
    for (const size_t* it = SubNodesBegin(node); it != SubNodesEnd(node); ++it)
        if (m_rows.nodes[*it].name == name) return *it;
    return kNone;
}

const std::string* StoreTree::Value(size_t node, const std::string& name) const {
    for (const size_t* it = ValuesBegin(node); it != ValuesEnd(node); ++it)
        if (m_rows.values[*it].name == name) return &m_rows.values[*it].value;
    return nullptr;
}

std::vector<size_t> StoreTree::Preorder(size_t node) const {
    std::vector<size_t> order;
    std::vector<size_t> stack = {node};
    while (!stack.empty()) {
        size_t at = stack.back();
        stack.pop_back();
        order.push_back(at);
        for (const size_t* it = SubNodesEnd(at); it != SubNodesBegin(at);) {
            --it;
            if (!m_cut[*it]) stack.push_back(*it);
        }
    }
    return order;
}

std::string StoreTree::PathOf(size_t node) const {
    std::vector<size_t> chain;
    for (size_t at = node; at != kNone && at != m_nTop && chain.size() <= m_rows.nodes.size(); at = m_parent[at]) {
        chain.push_back(at);
        if (m_cut[at]) break;
    }
    if (chain.empty()) return "/";
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) path += "/" + m_rows.nodes[*it].name;
    return path;
}

}  // namespace geo2d::nodestore
