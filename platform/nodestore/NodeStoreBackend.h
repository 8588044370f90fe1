// The one interface behind every node store: CPxNode and CPlexor speak to a
// store only through it, so the in-memory store (for tests) and the SQLite
// store (the workspace file) are interchangeable, and a test can wrap either
// in a store that fails on purpose.
//
// A store is a tree of nodes under one top node. A node has a name unique
// among its siblings (never empty, never containing '/'), an alias, an
// optional URL of its own, named values in the order they were first set, and
// sub-nodes ordered by an order key. Order keys are handed out in increasing
// order per parent and never reused, so "the first sub-node after key k" is
// well defined even after the sub-node that had key k is removed.
//
// Node ids are never reused either: an id that named a removed node names no
// node afterwards, so a stale handle can never reach a newer node.
//
// Every text is a byte string (code page 936 at run time, though nothing here
// interprets it); embedded NUL bytes are kept.
//
// Failures are reported as false (or 0, or Step::Failed) and described by
// LastError(); nothing throws across this interface. Every call comes on the
// host's user-interface thread.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace geo2d::nodestore {

using NodeId = long long;

// The id that names no node.
constexpr NodeId kNoNode = 0;

struct SubNodeEntry {
    NodeId id = kNoNode;
    long long order = 0;
    std::string name;
};

struct StoreRows;
class RowArrival;
// Told how far a long read has come: rows read so far of all there are.
using RowProgress = std::function<void(size_t done, size_t total)>;

// One step of a sub-node walk.
enum class Step { Found, End, Failed };

class NodeStoreBackend {
public:
    NodeStoreBackend() = default;
    NodeStoreBackend(const NodeStoreBackend&) = delete;
    NodeStoreBackend& operator=(const NodeStoreBackend&) = delete;
    virtual ~NodeStoreBackend() = default;

    // The top node; it exists as long as the store does.
    virtual NodeId TopNode() = 0;
    virtual bool Exists(NodeId node) = 0;
    // Parent (kNoNode for the top node) and own name ("" for the top node).
    virtual bool GetParentAndName(NodeId node, NodeId& parent, std::string& name) = 0;

    // kNoNode when parent has no sub-node of that name (or parent is gone).
    virtual NodeId FindSubNode(NodeId parent, const std::string& name) = 0;
    // Appends a sub-node after the last one; kNoNode when the name is empty,
    // contains '/', is taken already, or parent is gone.
    virtual NodeId CreateSubNode(NodeId parent, const std::string& name) = 0;
    // As CreateSubNode, under name when no sub-node of parent has it, else
    // under the first free of "name#2", "name#3"... (the host's rule for a
    // name that is taken). The default tries each in turn; the stores keep
    // where the numbers of each name go on, so that the n-th sub-node of one
    // name costs about what a sub-node of a name of its own costs.
    virtual NodeId CreateSubNodeUnderFreeName(NodeId parent, const std::string& name);
    // -1 when node is gone.
    virtual long long CountSubNodes(NodeId node) = 0;
    // The first sub-node of parent whose order key is greater than after
    // (after = 0 gives the first sub-node).
    virtual Step NextSubNode(NodeId parent, long long after, SubNodeEntry& entry) = 0;
    // Removes node with its whole subtree; the top node cannot be removed.
    virtual bool Remove(NodeId node) = 0;
    // Moves node, with everything beneath it, under newParent, to stand
    // just before newParent's sub-node `before` (kNoNode: after the last
    // one); ids, aliases, URLs of their own, values and the subtree stay as
    // they are. The moved node and the sub-nodes it goes before take fresh
    // order keys, above every key newParent handed out, so that keys stay
    // increasing and are never reused. Under another parent, a name taken
    // there gives the node the first free of "name#2", "name#3"... (the
    // host's rule for a taken name, as a person adding it there would get);
    // name receives the node's name afterwards. before == node leaves
    // everything as it is. False with nothing changed when node is the top
    // node or gone, newParent is gone, is node or lies beneath it, or
    // before is not a sub-node of newParent. Inside the caller's batch.
    virtual bool MoveNode(NodeId node, NodeId newParent, NodeId before, std::string& name) = 0;
    // How often nodes may have changed their place (a move, a move taken
    // back by a rollback or by changes applied to the rows) since the store
    // was made: a node's path holds only while this stays the same, which
    // is what caches of paths compare.
    virtual long long PlaceChanges() const { return m_nPlaceChanges; }

    virtual bool GetAlias(NodeId node, std::string& alias) = 0;
    virtual bool SetAlias(NodeId node, const std::string& alias) = 0;
    // hasOwn tells whether the node was given a URL of its own.
    virtual bool GetOwnUrl(NodeId node, bool& hasOwn, std::string& url) = 0;
    // clear = true takes the node's own URL away again.
    virtual bool SetOwnUrl(NodeId node, bool clear, const std::string& url) = 0;

    virtual bool SetValue(NodeId node, const std::string& key, const std::string& value) = 0;
    // false when the node is gone or has no value of that name.
    virtual bool GetValue(NodeId node, const std::string& key, std::string& value) = 0;
    virtual bool RemoveValue(NodeId node, const std::string& key) = 0;
    // In the order the values were first set.
    virtual bool GetValueNames(NodeId node, std::vector<std::string>& names) = 0;

    // A batch groups every change between BeginBatch and CommitBatch; a
    // persistent store makes it one transaction, and outside a batch every
    // change is durable when its call returns. Batches do not nest here: the
    // registry counts nested acquisitions and calls these once.
    virtual bool BeginBatch() = 0;
    virtual bool CommitBatch() = 0;
    // Drops the batch's changes where the store can (a persistent store);
    // false where it cannot.
    virtual bool RollbackBatch() = 0;

    // Every node row and value row of the store, as they are (StoreRows.h),
    // for reopening a workspace in one read; progress (may be empty) is told
    // along the way. The default walks the tree through the calls above.
    virtual bool ReadRows(StoreRows& rows, const RowProgress& progress);
    // The same, with arrival told of the rows as they come while they are
    // read (StoreRows.h), so that the caller works on them meanwhile. A store
    // that reads them at once (the default) tells nothing: the caller takes
    // everything once this returns.
    virtual bool ReadRowsAsTheyCome(StoreRows& rows, const RowProgress& progress, RowArrival& arrival);

    // The rows of a branch of the store, as ReadRows gives them: every node
    // of node's subtree, and every node above it up to the top node, with
    // their values; a node above it counts only its sub-nodes among these
    // rows (and the last order key it handed out is at least theirs), so
    // that the rows form a sound tree of their own. For a host that builds
    // one part of the tree again without reading the whole store. The
    // default walks the tree through the calls above.
    virtual bool ReadBranchRows(NodeId node, StoreRows& rows);

    // A description of the last failure, for the host's messages.
    virtual std::string LastError() const = 0;

protected:
    void NotePlaceChange() { ++m_nPlaceChanges; }

private:
    long long m_nPlaceChanges = 0;
};

// True when name may name a node: not empty and without '/'.
inline bool IsValidNodeName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos;
}

}  // namespace geo2d::nodestore
