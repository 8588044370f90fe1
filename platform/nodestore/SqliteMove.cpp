// Moving a node of the SQLite store under another parent or to another
// place among its siblings (NodeStoreBackend::MoveNode): a few statements
// under one savepoint, so that a failure leaves nothing half-moved; and the
// rows of the branch a move changed, read back in two scans for the host.
#include "platform/nodestore/SqliteNodeStore.h"

#include "platform/nodestore/SqliteRowReading.h"
#include "platform/nodestore/SqliteScan.h"
#include "platform/nodestore/SqliteSql.h"
#include "platform/nodestore/SqliteStoreStatements.h"
#include "platform/nodestore/StoreRows.h"

#include <sqlite3.h>

#include <string>

namespace geo2d::nodestore {

// One move: the checks, then the rows changed. Borrows the store for one
// call.
class SqliteNodeStore::Mover {
public:
    explicit Mover(SqliteNodeStore& store) : m_store(store) {}
    Mover(const Mover&) = delete;
    Mover& operator=(const Mover&) = delete;

    // Why the move may not be made, "" when it may; fills what it read.
    std::string Refusal(NodeId node, NodeId newParent, NodeId before);
    bool Move(NodeId node, NodeId newParent, NodeId before, const std::string& name);

    NodeId oldParent = kNoNode;
    std::string oldName;

private:
    // A statement that changed at least one row.
    bool Changed(Query& query) { return query.Done() && sqlite3_changes(m_store.m_pDb) > 0; }

    SqliteNodeStore& m_store;
    long long m_nLastOrder = 0;
    long long m_nBeforeOrder = 0;
};

std::string SqliteNodeStore::Mover::Refusal(NodeId node, NodeId newParent, NodeId before) {
    if (node == m_store.TopNode()) return "the top node cannot be moved";
    if (!m_store.GetParentAndName(node, oldParent, oldName)) return m_store.m_strError;
    {
        Query last(m_store, sql::kMoveLastOrder);
        const int rc = last.Bind(1, newParent).Step();
        if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? "no such node" : m_store.m_strError;
        m_nLastOrder = last.Int(0);
    }
    {
        Query above(m_store, sql::kMoveIsAbove);
        const int rc = above.Bind(1, newParent).Bind(2, node).Step();
        if (rc == SQLITE_ROW) return "a node cannot be moved beneath itself";
        if (rc != SQLITE_DONE) return m_store.m_strError;
    }
    if (before == kNoNode || before == node) return std::string();
    Query order(m_store, sql::kMoveOrderUnder);
    const int rc = order.Bind(1, before).Bind(2, newParent).Step();
    if (rc == SQLITE_ROW) {
        m_nBeforeOrder = order.Int(0);
        return std::string();
    }
    return rc == SQLITE_DONE ? "the node to go before is not a sub-node of the new parent" : m_store.m_strError;
}

// The moved node takes the first fresh key; the sub-nodes it goes before
// are shifted, all by one amount, past it, so they keep their order and
// every key they take is above any the parent handed out before.
bool SqliteNodeStore::Mover::Move(NodeId node, NodeId newParent, NodeId before, const std::string& name) {
    const long long order = m_nLastOrder + 1;
    long long last = order;
    {
        Query move(m_store, sql::kMoveNode);
        if (!Changed(move.Bind(1, node).Bind(2, newParent).Bind(3, order).Bind(4, name))) return false;
    }
    if (before != kNoNode) {
        const long long shift = order + 1 - m_nBeforeOrder;
        Query following(m_store, sql::kMoveShiftFollowing);
        if (!following.Bind(1, newParent).Bind(2, m_nBeforeOrder).Bind(3, shift).Bind(4, node).Done()) return false;
        last = m_nLastOrder + shift;
    }
    const long long arriving = oldParent == newParent ? 0 : 1;
    {
        Query arrived(m_store, sql::kMoveArrived);
        if (!Changed(arrived.Bind(1, newParent).Bind(2, last).Bind(3, arriving))) return false;
    }
    if (arriving == 0) return true;
    Query left(m_store, sql::kMoveLeft);
    return Changed(left.Bind(1, oldParent));
}

bool SqliteNodeStore::MoveNode(NodeId node, NodeId newParent, NodeId before, std::string& name) {
    if (!MayChange()) return false;
    Mover mover(*this);
    const std::string refusal = mover.Refusal(node, newParent, before);
    if (!refusal.empty()) return Fail(refusal);
    name = mover.oldName;
    if (before == node) return true;
    const bool own = m_bOwnNodeWrite;
    m_bOwnNodeWrite = true;
    DropStaleNumberedNames();
    if (mover.oldParent != newParent && FindSubNode(newParent, name) != kNoNode)
        name = m_numbered[newParent].FirstFree(
            name, [this, newParent](const std::string& candidate) { return FindSubNode(newParent, candidate) != kNoNode; });
    const bool ok = BeginChange() && FinishChange(mover.Move(node, newParent, before, name));
    m_bOwnNodeWrite = own;
    if (!ok) return false;
    if (mover.oldParent != newParent) {
        auto numbered = m_numbered.find(mover.oldParent);
        if (numbered != m_numbered.end()) numbered->second.Released(mover.oldName);
    }
    NotePlaceChange();
    return true;
}

bool SqliteNodeStore::ReadBranchRows(NodeId node, StoreRows& rows) {
    sqlite3* db = Connection();
    rows = StoreRows();
    rows.top = TopNode();
    if (!Exists(node)) return Fail("no such node");
    NodeRowSink nodes(rows);
    int rc = ScanOn(db, *m_pScanFunction, sql::kBranchNodes, nodes, {node});
    nodes.RethrowAnyFailure();
    if (rc == SQLITE_DONE) {
        rows.values.reserve(rows.nodes.size() * 8);
        ValueRowSink values(rows.values, rows.problems);
        rc = ScanOn(db, *m_pScanFunction, sql::kBranchValues, values, {node});
        values.RethrowAnyFailure();
    }
    if (rc != SQLITE_DONE) return FailFromDb();
    FinishBranchRows(rows, node);
    return true;
}

}  // namespace geo2d::nodestore
