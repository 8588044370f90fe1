// Bringing the tree in line with the store after a change made to the
// store's rows rather than through the objects (an undo, a redo, a move):
// what the store says of the touched nodes before and after the change, the
// workspace checked as opening checks it, and the objects then removed,
// built again through their modules' factories, refreshed and reordered
// where the change touched them (UndoHistory.h says how).
//
// Every call comes on the host's one thread; messages are CP936.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "RecordedSteps.h"
#include "WorkspaceHost.h"
#include "platform/nodestore/NodeStoreBackend.h"

namespace geo2d::host {

// What the store says of one node, as far as the tree cares.
struct NodeFacts {
    bool exists = false;
    nodestore::NodeId parent = nodestore::kNoNode;
    std::string name, kind, type, object, display, visible;
    int objectId = -1;
};
using StoreFacts = std::map<nodestore::NodeId, NodeFacts>;

NodeFacts ReadFacts(nodestore::NodeStoreBackend& store, nodestore::NodeId node);
StoreFacts ReadAllFacts(nodestore::NodeStoreBackend& store, const std::vector<nodestore::NodeId>& nodes);
// Why the change cannot be followed in the tree (an object would come back
// with a type no loaded module provides), or "".
std::string MissingType(nodestore::NodeStoreBackend& store, const StoreFacts& before, const StoreFacts& after);
// The workspace checked inside the batch, below the host's root's node, as
// opening checks it; "" when sound, else the first problem. reloaded keeps
// the rows, for FollowStore.
std::string CheckBelowRoot(WorkspaceHost& host, nodestore::NodeStoreBackend& store, CheckedWorkspace* reloaded);
// The same for a change that moved node (with its subtree) and nothing
// else: the rows of its branch alone (NodeStoreBackend::ReadBranchRows),
// checked as opening checks them, so that the cost follows the moved part,
// not the workspace.
std::string CheckBranch(WorkspaceHost& host, nodestore::NodeStoreBackend& store, nodestore::NodeId node,
                        CheckedWorkspace* reloaded);
// Once the change is committed: the tree follows it where it touched the
// nodes of before and after; objects that could not be built are named in
// warnings. The modules' factories are called: they may throw.
void FollowStore(WorkspaceHost& host, nodestore::NodeStoreBackend& store, const CheckedWorkspace& reloaded,
                 const StoreFacts& before, const StoreFacts& after, std::vector<std::string>* warnings);

}  // namespace geo2d::host
