// CPxNode, the handle to one node: it names its store by name and mount,
// and its node by id, and asks the mounted store for everything else, so a
// handle stays small, copies freely and never owns anything in the store.
#include "pxnode/PxNode.h"

#include <string>
#include <vector>

#include "platform/nodestore/MountedStore.h"

using geo2d::nodestore::FindMounted;
using geo2d::nodestore::kNoNode;
using geo2d::nodestore::MountedStore;
using geo2d::nodestore::NodeId;
using geo2d::nodestore::NodeStoreBackend;
using geo2d::nodestore::Step;
using geo2d::nodestore::SubNodeEntry;

namespace {

MountedStore* AsMounted(CPlexor* store) { return static_cast<MountedStore*>(store); }

}  // namespace

CPlexor::~CPlexor() = default;

CPxNode::CPxNode() = default;

CPxNode::CPxNode(const CPxNode& other) = default;

CPxNode& CPxNode::operator=(const CPxNode& other) = default;

// A handle owns nothing in the store: destroying it changes nothing there.
CPxNode::~CPxNode() = default;

CPlexor* CPxNode::BoundStore() const {
    if (m_nNodeId == kNoNode) return nullptr;
    MountedStore* store = FindMounted(m_strStore);
    return store && store->Serial() == m_nStoreSerial ? store : nullptr;
}

void CPxNode::Bind(const std::string& store, long long serial, long long node) {
    m_strStore = store;
    m_nStoreSerial = serial;
    m_nNodeId = node;
    m_nCursorKey = 0;
}

void CPxNode::Unbind() {
    m_strStore.clear();
    m_nStoreSerial = 0;
    m_nNodeId = kNoNode;
    m_nCursorKey = 0;
}

bool CPxNode::IsBound() const {
    CPlexor* store = BoundStore();
    return store && AsMounted(store)->Store().Exists(m_nNodeId);
}

// A failed Open leaves the handle unbound, so that a caller who goes on
// without looking at the result can't write to the node it named before.
long CPxNode::Open(CPxNode* parent, const char* name) {
    CPlexor* store = parent ? parent->BoundStore() : nullptr;
    NodeId parentId = parent ? parent->m_nNodeId : kNoNode;
    std::string storeName = store ? store->GetName() : std::string();
    Unbind();
    if (!store || !name) return 0;
    MountedStore* mounted = AsMounted(store);
    NodeId child = mounted->Store().FindSubNode(parentId, name);
    if (child == kNoNode) return 0;
    Bind(storeName, mounted->Serial(), child);
    return 1;
}

long CPxNode::OpenPath(const char* storeName, const char* path) {
    Unbind();
    MountedStore* store = storeName ? FindMounted(storeName) : nullptr;
    if (!store || !path) return 0;
    NodeId node = store->Resolve(path);
    if (node == kNoNode) return 0;
    Bind(storeName, store->Serial(), node);
    return 1;
}

long CPxNode::OpenReadNode(const char* storeName, long long nodeId) {
    Unbind();
    if (!storeName || nodeId == kNoNode) return 0;
    const std::string name(storeName);
    MountedStore* store = FindMounted(name);
    if (!store) return 0;
    Bind(name, store->Serial(), nodeId);
    return 1;
}

long CPxNode::CreateSubNode(const char* name, CPxNode& child) { return CreateChild(name, child, false); }

long CPxNode::CreateSubNodeUnderFreeName(const char* name, CPxNode& child) { return CreateChild(name, child, true); }

long CPxNode::CreateChild(const char* name, CPxNode& child, bool underFreeName) {
    CPlexor* store = BoundStore();
    NodeId parentId = m_nNodeId;
    child.Unbind();
    if (!store || !name) return 0;
    NodeStoreBackend& backend = AsMounted(store)->Store();
    NodeId id = underFreeName ? backend.CreateSubNodeUnderFreeName(parentId, name) : backend.CreateSubNode(parentId, name);
    if (id == kNoNode) return 0;
    child.Bind(store->GetName(), AsMounted(store)->Serial(), id);
    return 1;
}

// Nodes without a URL of their own answer "rpk://<store><path>", which the
// library splits as segment1 = the store name, segment2 = the first path
// name and remainder = the rest of the path.
long CPxNode::GetURL(CString& url) {
    CPlexor* store = BoundStore();
    if (!store) return 0;
    bool hasOwn = false;
    std::string own;
    if (!AsMounted(store)->Store().GetOwnUrl(m_nNodeId, hasOwn, own)) return 0;
    if (hasOwn) {
        url = CString(own);
        return 1;
    }
    std::string path;
    if (!AsMounted(store)->PathOf(m_nNodeId, path)) return 0;
    url = CString("rpk://" + store->GetName() + path);
    return 1;
}

// Null takes the node's own URL away, so it answers its rpk URL again; an
// empty text is a URL of its own that happens to be empty.
long CPxNode::SetURL(const char* url) {
    CPlexor* store = BoundStore();
    if (!store) return 0;
    return AsMounted(store)->Store().SetOwnUrl(m_nNodeId, url == nullptr, url ? url : "") ? 1 : 0;
}

long CPxNode::GetPxPath(CString& path) {
    CPlexor* store = BoundStore();
    std::string text;
    if (!store || !AsMounted(store)->PathOf(m_nNodeId, text)) return 0;
    path = CString(text);
    return 1;
}

long CPxNode::GetName(CString& name) {
    CPlexor* store = BoundStore();
    NodeId parent = kNoNode;
    std::string text;
    if (!store || !AsMounted(store)->Store().GetParentAndName(m_nNodeId, parent, text)) return 0;
    name = CString(text);
    return 1;
}

// A node's alias starts empty; the host gives it one when it creates the node.
long CPxNode::GetAliasName(CString& alias) {
    CPlexor* store = BoundStore();
    std::string text;
    if (!store || !AsMounted(store)->Store().GetAlias(m_nNodeId, text)) return 0;
    alias = CString(text);
    return 1;
}

long CPxNode::SetAliasName(const char* alias) {
    CPlexor* store = BoundStore();
    if (!store || !alias) return 0;
    return AsMounted(store)->Store().SetAlias(m_nNodeId, alias) ? 1 : 0;
}

long CPxNode::SetValue(const char* key, const char* value, const char* /*reserved*/) {
    CPlexor* store = BoundStore();
    if (!store || !key || !*key || !value) return 0;
    return AsMounted(store)->Store().SetValue(m_nNodeId, key, value) ? 1 : 0;
}

long CPxNode::GetValue(const char* key, CString& value) {
    CPlexor* store = BoundStore();
    std::string text;
    if (!store || !key || !AsMounted(store)->Store().GetValue(m_nNodeId, key, text)) return 0;
    value = CString(text);
    return 1;
}

long CPxNode::RemoveValue(const char* key) {
    CPlexor* store = BoundStore();
    if (!store || !key) return 0;
    return AsMounted(store)->Store().RemoveValue(m_nNodeId, key) ? 1 : 0;
}

long CPxNode::GetValueNames(CString& names) {
    CPlexor* store = BoundStore();
    std::vector<std::string> list;
    if (!store || !AsMounted(store)->Store().GetValueNames(m_nNodeId, list)) return 0;
    std::string joined;
    for (const std::string& name : list) {
        joined += name;
        joined += '\0';
    }
    names = CString(joined);
    return 1;
}

long CPxNode::GetSubNodeNum(long /*flag*/) {
    CPlexor* store = BoundStore();
    long long count = store ? AsMounted(store)->Store().CountSubNodes(m_nNodeId) : -1;
    return count < 0 ? 0 : static_cast<long>(count);
}

long CPxNode::FirstSubNode(CString& name) {
    m_nCursorKey = 0;
    return NextSubNode(name);
}

// The cursor is the order key of the sub-node last returned, not a position:
// removing that sub-node (or any other) does not move what comes after it.
long CPxNode::NextSubNode(CString& name) {
    name.Empty();
    CPlexor* store = BoundStore();
    if (!store) return 0;
    SubNodeEntry entry;
    if (AsMounted(store)->Store().NextSubNode(m_nNodeId, m_nCursorKey, entry) != Step::Found) return 0;
    m_nCursorKey = entry.order;
    name = CString(entry.name);
    return 1;
}
