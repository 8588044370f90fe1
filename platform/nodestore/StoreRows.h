// A whole store read as rows, and the tree those rows describe.
//
// Reopening a workspace reads every node row and every value row in two
// scans and builds everything from them in memory, with no lookups of single
// nodes and no recursion, whatever the depth of the tree. Rows are taken as
// they are in the file, damaged ones included (each says whether its columns
// were of the kinds the store writes), so that a damaged file can be
// described row by row, refused, or recovered.
//
// StoreTree puts the rows in tree order and finds everything that keeps them
// from being a tree: a parent that is no node, a node that is its own
// parent, cycles of parents, sub-nodes that share an order, counts that
// disagree with the sub-nodes there are, values of no node. Each problem is
// one line naming the rows and the check. (Two sub-nodes of one name cannot
// pass the store's unique index, which is compared with the rows as they are
// read.)
//
// The rows may also be taken as they come (ReadRowsAsTheyCome): a store that
// reads them on a thread of its own tells a RowArrival, on the caller's
// thread, when every node row is in and how many value rows are, and the
// tree places the values in pieces (StoreTree::Values::AsTheyCome).
//
// Nothing here keeps a store open or writes to one; every call comes on the
// host's user-interface thread.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/nodestore/NodeStoreBackend.h"

namespace geo2d::nodestore {

struct NodeRow {
    NodeId id = kNoNode;
    NodeId parent = kNoNode;
    long long order = 0;
    std::string name;
    std::string alias;
    bool hasUrl = false;
    std::string url;
    // What the store keeps for the next sub-node: the last order key it
    // handed out and the number of sub-nodes.
    long long lastOrder = 0;
    long long subCount = 0;
    // False when a column was not of the kind the store writes (the row is
    // then described in StoreRows::problems); such a node is never placed.
    bool sound = true;
};

struct ValueRow {
    long long row = 0;
    NodeId node = kNoNode;
    std::string name;
    std::string value;
    bool sound = true;
};

struct StoreRows {
    // The store's top node.
    NodeId top = kNoNode;
    // In increasing id order.
    std::vector<NodeRow> nodes;
    // In the order the values were first set.
    std::vector<ValueRow> values;
    // One line per damaged row, found while reading.
    std::vector<std::string> problems;
};

// What a caller of ReadRowsAsTheyCome is told while the rows are read, on its
// own thread and inside that call. Until the call returns, only what has
// been told may be looked at: after NodesRead, rows.top and every node row
// (rows.problems then holds the node rows' problems alone); after
// ValuesRead(count), the first count value rows, which stay where they are.
// The store's other calls may be made from here; changes wait until the
// reading is over.
class RowArrival {
public:
    virtual void NodesRead() = 0;
    virtual void ValuesRead(size_t count) = 0;

protected:
    ~RowArrival() = default;
};

// Reads every row through the store's ordinary calls, walking the tree
// without recursion: for stores with no faster way (in memory, in tests).
bool ReadRowsByWalking(NodeStoreBackend& store, StoreRows& rows);
// The rows of a branch read (NodeStoreBackend::ReadBranchRows): nodes in
// increasing id order, each node's values in the order they were set, and
// the counts and last keys of the nodes above branch made those of the rows
// there are.
void FinishBranchRows(StoreRows& rows, NodeId branch);

class StoreTree {
public:
    static constexpr size_t kNone = static_cast<size_t>(-1);

    // Now: every row is read, and the tree is whole once made. AsTheyCome:
    // the node rows alone are read (and rows.problems holds only theirs);
    // the values are placed as they come (PlaceValues), and the tree is
    // whole after Finish.
    enum class Values { Now, AsTheyCome };

    // Orders rows and checks them; the rows must outlive the tree.
    explicit StoreTree(const StoreRows& rows, Values values = Values::Now);
    StoreTree(const StoreTree&) = delete;
    StoreTree& operator=(const StoreTree&) = delete;

    const StoreRows& Rows() const { return m_rows; }
    // Everything that keeps the rows from being a sound tree, reading
    // problems first; empty for a sound store. Before Finish, what was
    // found so far, without the value rows' reading problems.
    const std::vector<std::string>& Problems() const { return m_problems; }

    // The value rows before end are read: each is given its node. Values
    // come in their order, each once.
    void PlaceValues(size_t end);
    // Every row is read (rows.problems complete): the rest of the values
    // placed, and every problem known, reading problems first.
    void Finish();
    bool Finished() const { return m_bFinished; }
    // The position of the value's node, once placed and before Finish;
    // kNone for a value that is unsound or of no node.
    size_t Owner(size_t value) const { return m_owner[value]; }

    // Position in Rows().nodes of the node with that id, or kNone.
    size_t Find(NodeId id) const;
    size_t Top() const { return m_nTop; }
    // Position of the node's parent; kNone for the top node and for a node
    // whose parent is no node or itself.
    size_t Parent(size_t node) const { return m_parent[node]; }
    // Positions of the node's sub-nodes, in their order.
    const size_t* SubNodesBegin(size_t node) const { return m_subNodes.data() + m_subStart[node]; }
    const size_t* SubNodesEnd(size_t node) const { return m_subNodes.data() + m_subStart[node + 1]; }
    size_t SubNodeCount(size_t node) const { return m_subStart[node + 1] - m_subStart[node]; }
    // The sub-node of that name, or kNone.
    size_t FindSubNode(size_t node, const std::string& name) const;
    // Positions in Rows().values of the node's values, in the order set
    // (after Finish).
    const size_t* ValuesBegin(size_t node) const { return m_values.data() + m_valueStart[node]; }
    const size_t* ValuesEnd(size_t node) const { return m_values.data() + m_valueStart[node + 1]; }
    // The node's value of that name, or null.
    const std::string* Value(size_t node, const std::string& name) const;
    // False for a row with a column of the wrong kind, an order below 1 or a
    // name the store would refuse: such a node is never placed.
    bool Sound(size_t node) const { return m_rows.nodes[node].sound && !m_bad[node]; }
    // True for a node reached from the top node through its parents.
    bool Reached(size_t node) const { return m_reached[node] != 0; }
    // The nodes not reached from the top whose subtrees hold every other
    // unreached node: a node whose parent is no node or itself, and one node
    // (the lowest id) of each cycle of parents. In increasing id order.
    const std::vector<size_t>& Detached() const { return m_detached; }
    // The subtree below node (node first), in tree order, without recursion.
    std::vector<size_t> Preorder(size_t node) const;
    // The node's path from the top ("/a/b"), for messages.
    std::string PathOf(size_t node) const;
    // "node row 17 ("Roads")", for messages.
    std::string Describe(size_t node) const;

private:
    void CheckRows();
    void OrderSubNodes();
    void GroupValues();
    size_t FindOwner(const ValueRow& value, size_t last) const;
    void MarkReached();
    void FindDetached();
    void Detach(size_t node);
    void DetachCycle(const std::vector<size_t>& path, size_t first);
    void CheckCounts();
    void Problem(std::string text) { m_problems.push_back(std::move(text)); }

    const StoreRows& m_rows;
    std::vector<std::string> m_problems;
    size_t m_nTop = kNone;
    std::vector<size_t> m_parent;
    std::vector<size_t> m_subStart, m_subNodes;
    std::vector<size_t> m_valueStart, m_values;
    std::vector<size_t> m_owner;
    // The reading problems the tree was made with.
    size_t m_nReadingProblems = 0;
    bool m_bFinished = false;
    std::vector<char> m_bad;
    std::vector<char> m_reached;
    // Detached nodes whose parent is in their own cycle: walks stop there.
    std::vector<char> m_cut;
    std::vector<size_t> m_detached;
};

// Bytes as a message shows them: quoted, with control bytes escaped.
std::string QuoteBytes(const std::string& bytes);

}  // namespace geo2d::nodestore
