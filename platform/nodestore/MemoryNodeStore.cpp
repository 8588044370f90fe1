// The in-memory node store: a map of nodes by id, one set that finds a node
// by its parent and name, and per parent the ordered list of its sub-nodes,
// so that every operation costs the same on a large tree as on a small one.
//
// A node's alias, own URL and values live in one string, its record: a
// sequence of entries, each a tag, a length and that many bytes (tag and
// length as base-128 varints). Tag 0 is the alias (absent when empty), tag 1
// the node's own URL (present exactly when it has one, even an empty one),
// tag 2 + k the value whose key is m_keys[k]. Values keep the order they
// were first set in: a changed value keeps its place, a new one is appended.
// The record is rebuilt at its exact size on every change, so a node holds
// no spare capacity.
#include "platform/nodestore/MemoryNodeStore.h"

#include <algorithm>
#include <functional>
#include <string_view>

namespace geo2d::nodestore {
namespace {

constexpr size_t kAliasTag = 0;
constexpr size_t kUrlTag = 1;
constexpr size_t kFirstValueTag = 2;
// Holes in a sub-node list are packed away once they are this many and at
// least as many as the live entries.
constexpr size_t kMinHolesToPack = 32;

void PutVarint(std::string& out, size_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<char>((value & 0x7f) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

size_t GetVarint(const std::string& in, size_t& at) {
    size_t value = 0;
    for (int shift = 0; at < in.size(); shift += 7) {
        const auto byte = static_cast<unsigned char>(in[at++]);
        value |= static_cast<size_t>(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0) break;
    }
    return value;
}

size_t VarintSize(size_t value) {
    size_t size = 1;
    for (; value >= 0x80; value >>= 7) ++size;
    return size;
}

// One entry of a record: bytes [start, end) hold it, [text, end) its text.
struct Entry {
    size_t tag = 0;
    size_t start = 0;
    size_t text = 0;
    size_t end = 0;
};

bool NextEntry(const std::string& record, size_t& at, Entry& entry) {
    if (at >= record.size()) return false;
    entry.start = at;
    entry.tag = GetVarint(record, at);
    const size_t size = GetVarint(record, at);
    entry.text = at;
    entry.end = at += size;
    return true;
}

bool FindEntry(const std::string& record, size_t tag, Entry& entry) {
    size_t at = 0;
    while (NextEntry(record, at, entry))
        if (entry.tag == tag) return true;
    return false;
}

std::string TextOf(const std::string& record, const Entry& entry) {
    return record.substr(entry.text, entry.end - entry.text);
}

// Rewrites the record at its exact size with the entry of tag replaced by
// bytes (in its place, or appended when there was none), or taken out when
// bytes is null.
void RewriteEntry(std::string& record, size_t tag, const std::string* bytes) {
    Entry old;
    const bool had = FindEntry(record, tag, old);
    if (!had) old.start = old.end = record.size();
    if (!had && !bytes) return;
    const size_t added = bytes ? VarintSize(tag) + VarintSize(bytes->size()) + bytes->size() : 0;
    std::string next;
    next.reserve(record.size() - (old.end - old.start) + added);
    next.append(record, 0, old.start);
    if (bytes) {
        PutVarint(next, tag);
        PutVarint(next, bytes->size());
        next.append(*bytes);
    }
    next.append(record, old.end, std::string::npos);
    record.swap(next);
}

bool OrderBefore(const std::pair<long long, NodeId>& entry, long long order) { return entry.first < order; }

}  // namespace

MemoryNodeStore::MemoryNodeStore()
    : m_names(0, NameHash{this}, SameName{this}) {
    m_nTop = ++m_nLastId;
    m_nodes[m_nTop] = Node();
}

std::pair<NodeId, const std::string*> MemoryNodeStore::NameOf(NodeId id) const {
    if (id == kNoNode) return {m_nProbeParent, m_pProbeName};
    const Node& node = m_nodes.at(id);
    return {node.parent, &node.name};
}

size_t MemoryNodeStore::NameHash::operator()(NodeId id) const {
    const auto key = store->NameOf(id);
    const size_t name = std::hash<std::string_view>()(*key.second);
    return name ^ (static_cast<size_t>(key.first) * 0x9E3779B97F4A7C15ULL);
}

bool MemoryNodeStore::SameName::operator()(NodeId a, NodeId b) const {
    const auto left = store->NameOf(a), right = store->NameOf(b);
    return left.first == right.first && *left.second == *right.second;
}

MemoryNodeStore::Node* MemoryNodeStore::Find(NodeId node) {
    auto it = m_nodes.find(node);
    return it == m_nodes.end() ? nullptr : &it->second;
}

bool MemoryNodeStore::Fail(const char* what) {
    m_strError = what;
    return false;
}

size_t MemoryNodeStore::KeyTag(const std::string& key, bool create) {
    auto found = m_keyTags.find(key);
    if (found != m_keyTags.end()) return found->second;
    if (!create) return 0;
    const size_t tag = kFirstValueTag + m_keys.size();
    m_keys.push_back(key);
    m_keyTags.emplace(key, tag);
    return tag;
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
    if (!Find(parent)) {
        Fail("no such node");
        return kNoNode;
    }
    m_nProbeParent = parent;
    m_pProbeName = &name;
    auto found = m_names.find(kNoNode);
    m_pProbeName = nullptr;
    return found == m_names.end() ? kNoNode : *found;
}

NodeId MemoryNodeStore::CreateSubNode(NodeId parent, const std::string& name) {
    if (!IsValidNodeName(name)) {
        Fail("a node name must not be empty or contain '/'");
        return kNoNode;
    }
    Node* p = Find(parent);
    if (!p) {
        Fail("no such node");
        return kNoNode;
    }
    if (FindSubNode(parent, name) != kNoNode) {
        Fail("a sub-node of that name exists already");
        return kNoNode;
    }
    // Nodes stay where they are in the map when others are added.
    std::unique_ptr<SubNodes>& subNodes = p->subNodes;
    if (!subNodes) subNodes = std::make_unique<SubNodes>();
    const NodeId id = ++m_nLastId;
    const long long order = ++subNodes->lastOrder;
    subNodes->entries.emplace_back(order, id);
    ++subNodes->live;
    Node& child = m_nodes[id];
    child.parent = parent;
    child.order = order;
    child.name = name;
    m_names.insert(id);
    return id;
}

NodeId MemoryNodeStore::CreateSubNodeUnderFreeName(NodeId parent, const std::string& name) {
    if (!IsValidNodeName(name) || !Find(parent)) return CreateSubNode(parent, name);
    if (FindSubNode(parent, name) == kNoNode) return CreateSubNode(parent, name);
    const std::string free = m_numbered[parent].FirstFree(
        name, [this, parent](const std::string& candidate) { return FindSubNode(parent, candidate) != kNoNode; });
    return CreateSubNode(parent, free);
}

long long MemoryNodeStore::CountSubNodes(NodeId node) {
    Node* n = Find(node);
    if (!n) {
        Fail("no such node");
        return -1;
    }
    return n->subNodes ? static_cast<long long>(n->subNodes->live) : 0;
}

Step MemoryNodeStore::NextSubNode(NodeId parent, long long after, SubNodeEntry& entry) {
    Node* p = Find(parent);
    if (!p) {
        Fail("no such node");
        return Step::Failed;
    }
    if (!p->subNodes) return Step::End;
    const auto& entries = p->subNodes->entries;
    auto it = std::lower_bound(entries.begin(), entries.end(), after + 1, OrderBefore);
    while (it != entries.end() && it->second == kNoNode) ++it;
    if (it == entries.end()) return Step::End;
    entry.id = it->second;
    entry.order = it->first;
    entry.name = m_nodes.at(it->second).name;
    return Step::Found;
}

// Takes the sub-node with that order key out of the parent's list.
void MemoryNodeStore::Unlink(Node& parent, long long order) {
    SubNodes& subNodes = *parent.subNodes;
    auto& entries = subNodes.entries;
    auto it = std::lower_bound(entries.begin(), entries.end(), order, OrderBefore);
    if (it == entries.end() || it->first != order || it->second == kNoNode) return;
    it->second = kNoNode;
    --subNodes.live;
    const size_t holes = entries.size() - subNodes.live;
    if (holes < kMinHolesToPack || holes < subNodes.live) return;
    entries.erase(std::remove_if(entries.begin(), entries.end(), [](const auto& e) { return e.second == kNoNode; }),
                  entries.end());
}

// Each node leaves the name set while it still exists: the set reads the
// parent and name of the nodes it compares.
void MemoryNodeStore::EraseSubtree(NodeId node) {
    std::vector<NodeId> pending{node};
    while (!pending.empty()) {
        const NodeId id = pending.back();
        pending.pop_back();
        auto it = m_nodes.find(id);
        if (it->second.subNodes)
            for (const auto& sub : it->second.subNodes->entries)
                if (sub.second != kNoNode) pending.push_back(sub.second);
        m_names.erase(id);
        m_nodes.erase(it);
        if (!m_numbered.empty()) m_numbered.erase(id);
    }
}

bool MemoryNodeStore::Remove(NodeId node) {
    if (node == m_nTop) return Fail("the top node cannot be removed");
    Node* n = Find(node);
    if (!n) return Fail("no such node");
    Unlink(m_nodes.at(n->parent), n->order);
    auto numbered = m_numbered.find(n->parent);
    if (numbered != m_numbered.end()) numbered->second.Released(n->name);
    EraseSubtree(node);
    return true;
}

bool MemoryNodeStore::GetAlias(NodeId node, std::string& alias) {
    Node* n = Find(node);
    if (!n) return Fail("no such node");
    Entry entry;
    alias = FindEntry(n->record, kAliasTag, entry) ? TextOf(n->record, entry) : std::string();
    return true;
}

bool MemoryNodeStore::SetAlias(NodeId node, const std::string& alias) {
    Node* n = Find(node);
    if (!n) return Fail("no such node");
    RewriteEntry(n->record, kAliasTag, alias.empty() ? nullptr : &alias);
    return true;
}

bool MemoryNodeStore::GetOwnUrl(NodeId node, bool& hasOwn, std::string& url) {
    Node* n = Find(node);
    if (!n) return Fail("no such node");
    Entry entry;
    hasOwn = FindEntry(n->record, kUrlTag, entry);
    url = hasOwn ? TextOf(n->record, entry) : std::string();
    return true;
}

bool MemoryNodeStore::SetOwnUrl(NodeId node, bool clear, const std::string& url) {
    Node* n = Find(node);
    if (!n) return Fail("no such node");
    RewriteEntry(n->record, kUrlTag, clear ? nullptr : &url);
    return true;
}

bool MemoryNodeStore::SetValue(NodeId node, const std::string& key, const std::string& value) {
    Node* n = Find(node);
    if (!n) return Fail("no such node");
    RewriteEntry(n->record, KeyTag(key, true), &value);
    return true;
}

bool MemoryNodeStore::GetValue(NodeId node, const std::string& key, std::string& value) {
    Node* n = Find(node);
    if (!n) return Fail("no such node");
    const size_t tag = KeyTag(key, false);
    Entry entry;
    if (tag == 0 || !FindEntry(n->record, tag, entry)) return Fail("no value of that name");
    value = TextOf(n->record, entry);
    return true;
}

bool MemoryNodeStore::RemoveValue(NodeId node, const std::string& key) {
    Node* n = Find(node);
    if (!n) return Fail("no such node");
    const size_t tag = KeyTag(key, false);
    Entry entry;
    if (tag == 0 || !FindEntry(n->record, tag, entry)) return Fail("no value of that name");
    RewriteEntry(n->record, tag, nullptr);
    return true;
}

bool MemoryNodeStore::GetValueNames(NodeId node, std::vector<std::string>& names) {
    Node* n = Find(node);
    if (!n) return Fail("no such node");
    names.clear();
    size_t at = 0;
    Entry entry;
    while (NextEntry(n->record, at, entry))
        if (entry.tag >= kFirstValueTag) names.push_back(m_keys[entry.tag - kFirstValueTag]);
    return true;
}

bool MemoryNodeStore::BeginBatch() { return true; }

bool MemoryNodeStore::CommitBatch() { return true; }

bool MemoryNodeStore::RollbackBatch() { return Fail("an in-memory store cannot roll a batch back"); }

std::string MemoryNodeStore::LastError() const { return m_strError; }

}  // namespace geo2d::nodestore
