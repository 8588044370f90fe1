// Node state and the removal of nodes from the workspace store.
#include "nodestore/NodeUrl.h"

#include "plugin/Geo2DConstants.h"

namespace {

const char* const WORKSPACE_STORE = "_PxWorkSpace";
const char* const VALUE_STATE = "STATE";
const char* const VALUE_CHECK_CHANGE = "CheckChange";

bool IsRpkNode(CPxNode& node, CString& url) {
    url.Empty();
    node.GetURL(url);
    NodeUrlParts parts;
    return ParseNodeUrl(url, parts) == 1;
}

// Counts the sub-nodes once, then asks for exactly that many names while it
// removes; the store's cursor stays on course when the sub-node it last
// returned is removed. One scratch handle and one set of texts serve the walk.
void RemoveRpkSubNodes(CPlexor& store, CPxNode& node) {
    long count = node.GetSubNodeNum(1);
    CPxNode scratch;
    CString name;
    CString url;
    CString path;
    for (long i = 0; i < count; ++i) {
        if (i == 0) {
            node.FirstSubNode(name);
        } else {
            node.NextSubNode(name);
        }
        if (name.IsEmpty()) continue;
        if (scratch.Open(&node, name) <= 0) continue;
        // The URL is emptied first so that a failed read cannot leave the
        // previous sub-node's "rpk" URL in place.
        if (!IsRpkNode(scratch, url)) continue;
        path.Empty();
        scratch.GetPxPath(path);
        store.Remove(path);
    }
}

}  // namespace

int WriteNodeState(CPxNode& node, bool visible) {
    CString url;
    if (!IsRpkNode(node, url)) return 0;
    node.SetValue(VALUE_STATE, visible ? STATE_VISIBLE : STATE_UNVISIBLE, nullptr);
    node.SetValue(VALUE_CHECK_CHANGE, visible ? "true" : "false", nullptr);
    return 1;
}

int RemoveWorkspaceNodes(CPxNode* node, const CString& path, NodeRemovalMode mode) {
    CPlexor* store = AcquirePlexor(WORKSPACE_STORE);
    if (store == nullptr) return 0;
    if (mode == SubNodes) {
        if (node != nullptr) RemoveRpkSubNodes(*store, *node);
    } else {
        store->Remove(path);
    }
    ReleasePlexor(WORKSPACE_STORE);
    return 1;
}
