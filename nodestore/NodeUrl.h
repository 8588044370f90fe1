// How the layer tree reaches the node store beyond its own node handle: the
// "rpk" node URL, the visibility state recorded on a node, and the removal of
// nodes from the workspace store.
//
// An "rpk" URL reads: "rpk", ':', two bytes that are not examined (normally
// "//"), segment1, '/', segment2, '/', remainder (further '/' included).
// Positions count bytes; neither ':' nor '/' can be the second byte of a
// double-byte character of code page 936, so a byte search for them is exact.
//
// The functions keep no state, show nothing and throw nothing; they run on
// the host's user-interface thread like the rest of the library.
#pragma once

#include <string>

#include "mfc/afxstr.h"
#include "pxnode/PxNode.h"

// The three parts of an "rpk" URL.
struct NodeUrlParts {
    std::string segment1;
    std::string segment2;
    std::string remainder;
};

// ByPath removes the node at a store path; SubNodes every "rpk" sub-node of a
// node. The underlying type is fixed so that any integer is a valid value:
// every value other than SubNodes behaves as ByPath.
enum NodeRemovalMode : int { ByPath = 0, SubNodes = 1 };

// 1 when url is an "rpk" URL, with all three parts assigned (a missing
// separator gives empty parts, never a failure); 0 otherwise, with parts
// left as they were.
int ParseNodeUrl(CString url, NodeUrlParts& parts);

// Records visibility on node: "STATE" = "visible"/"unvisible" first, then
// "CheckChange" = "true"/"false". 1 when both were written; 0 when the node's
// URL is not an "rpk" URL, and then nothing is written.
int WriteNodeState(CPxNode& node, bool visible);

// Removes nodes from the workspace store "_PxWorkSpace", acquired once and
// released once per call. ByPath: the node at path (node unused). SubNodes:
// every sub-node of node whose URL is an "rpk" URL, by its own path; node
// itself stays, and path is unused (a null node removes nothing). 0 when the
// store is not available (nothing removed, nothing released), else 1 however
// many nodes went.
int RemoveWorkspaceNodes(CPxNode* node, const CString& path, NodeRemovalMode mode);
