// Moving a node of the SQLite store under another parent or to another
// place among its siblings (NodeStoreBackend::MoveNode): a few statements
// under one savepoint, so that a failure leaves nothing half-moved; and the
// rows of the branch a move changed, read back in two scans for the host.
#include "platform/nodestore/SqliteNodeStore.h"

#include "platform/nodestore/SqliteRowReading.h"
#include "platform/nodestore/SqliteScan.h"
#include "platform/nodestore/StoreRows.h"

#include <sqlite3.h>

#include <climits>
#include <initializer_list>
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
    // One statement: prepared once per store, bound with numbers and at
    // most one text, stepped once; its first column's first row in first
    // when it gave one. SQLITE_ROW, SQLITE_DONE or the failure, recorded.
    int Run(const char* sql, std::initializer_list<long long> numbers, const std::string* text = nullptr,
            long long* first = nullptr);
    bool Changed(const char* sql, std::initializer_list<long long> numbers, const std::string* text = nullptr) {
        return Run(sql, numbers, text) == SQLITE_DONE && sqlite3_changes(m_store.m_pDb) > 0;
    }

    SqliteNodeStore& m_store;
    long long m_nLastOrder = 0;
    long long m_nBeforeOrder = 0;
};

int SqliteNodeStore::Mover::Run(const char* sql, std::initializer_list<long long> numbers, const std::string* text,
                                long long* first) {
    sqlite3_stmt* stmt = m_store.Prepare(sql);
    if (!stmt) return m_store.m_nPrepareError;
    int index = 0, rc = SQLITE_OK;
    for (long long number : numbers)
        if (rc == SQLITE_OK) rc = sqlite3_bind_int64(stmt, ++index, number);
    if (text && rc == SQLITE_OK)
        rc = text->size() > static_cast<size_t>(INT_MAX)
                 ? SQLITE_TOOBIG
                 : sqlite3_bind_blob(stmt, ++index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) {
        m_store.CheckBatchStillOpen();
        rc = m_store.m_bBatchLost && sqlite3_get_autocommit(m_store.m_pDb) ? SQLITE_ABORT : sqlite3_step(stmt);
        if (rc == SQLITE_ROW && first) *first = sqlite3_column_int64(stmt, 0);
        if (rc == SQLITE_ABORT) m_store.Fail("the batch was lost (" + m_store.m_strLostBecause + ")");
        else if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            m_store.FailFromDb();
            m_store.NoteUndoneChanges();
            m_store.CheckBatchStillOpen();
        }
    } else {
        m_store.Fail(std::string("cannot bind a parameter: ") + sqlite3_errstr(rc));
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc;
}

std::string SqliteNodeStore::Mover::Refusal(NodeId node, NodeId newParent, NodeId before) {
    if (node == m_store.TopNode()) return "the top node cannot be moved";
    if (!m_store.GetParentAndName(node, oldParent, oldName)) return m_store.m_strError;
    long long found = 0;
    int rc = Run("SELECT last_ord FROM node WHERE id = ?1", {newParent}, nullptr, &m_nLastOrder);
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? "no such node" : m_store.m_strError;
    rc = Run("WITH RECURSIVE up(id) AS (SELECT ?1 UNION SELECT node.parent FROM node JOIN up ON node.id = up.id"
             " WHERE node.parent <> 0) SELECT 1 FROM up WHERE id = ?2",
             {newParent, node}, nullptr, &found);
    if (rc == SQLITE_ROW) return "a node cannot be moved beneath itself";
    if (rc != SQLITE_DONE) return m_store.m_strError;
    if (before == kNoNode || before == node) return std::string();
    rc = Run("SELECT ord FROM node WHERE id = ?1 AND parent = ?2", {before, newParent}, nullptr, &m_nBeforeOrder);
    if (rc == SQLITE_ROW) return std::string();
    return rc == SQLITE_DONE ? "the node to go before is not a sub-node of the new parent" : m_store.m_strError;
}

// The moved node takes the first fresh key; the sub-nodes it goes before
// are shifted, all by one amount, past it, so they keep their order and
// every key they take is above any the parent handed out before.
bool SqliteNodeStore::Mover::Move(NodeId node, NodeId newParent, NodeId before, const std::string& name) {
    const long long order = m_nLastOrder + 1;
    long long last = order;
    if (!Changed("UPDATE node SET parent = ?2, ord = ?3, name = ?4 WHERE id = ?1", {node, newParent, order}, &name))
        return false;
    if (before != kNoNode) {
        const long long shift = order + 1 - m_nBeforeOrder;
        if (Run("UPDATE node SET ord = ord + ?3 WHERE parent = ?1 AND ord >= ?2 AND id <> ?4",
                {newParent, m_nBeforeOrder, shift, node}) != SQLITE_DONE)
            return false;
        last = m_nLastOrder + shift;
    }
    const long long arriving = oldParent == newParent ? 0 : 1;
    if (!Changed("UPDATE node SET last_ord = ?2, sub_count = sub_count + ?3 WHERE id = ?1", {newParent, last, arriving}))
        return false;
    return arriving == 0 || Changed("UPDATE node SET sub_count = sub_count - 1 WHERE id = ?1", {oldParent});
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

namespace {

// The ids of the branch of ?1: its subtree, and every node above it.
#define GEO2D_BRANCH                                                                                            \
    "WITH RECURSIVE below(id) AS (SELECT ?1 UNION ALL SELECT node.id FROM node JOIN below ON node.parent = below.id)," \
    " above(id) AS (SELECT parent FROM node WHERE id = ?1 UNION SELECT node.parent FROM node JOIN above"            \
    " ON node.id = above.id WHERE node.parent <> 0), branch(id) AS (SELECT id FROM below UNION SELECT id FROM above) "
constexpr char kBranchNodes[] = GEO2D_BRANCH
    "SELECT 1 FROM node WHERE id IN branch AND geo2d_take(id, parent, ord, name, alias, url, last_ord, sub_count)";
constexpr char kBranchValues[] = GEO2D_BRANCH "SELECT 1 FROM value WHERE node IN branch AND geo2d_take(id, node, name, value)";
#undef GEO2D_BRANCH

}  // namespace

bool SqliteNodeStore::ReadBranchRows(NodeId node, StoreRows& rows) {
    sqlite3* db = Connection();
    rows = StoreRows();
    rows.top = TopNode();
    if (!Exists(node)) return Fail("no such node");
    NodeRowSink nodes(rows);
    int rc = ScanOn(db, *m_pScanFunction, kBranchNodes, nodes, {node});
    nodes.RethrowAnyFailure();
    if (rc == SQLITE_DONE) {
        rows.values.reserve(rows.nodes.size() * 8);
        ValueRowSink values(rows.values, rows.problems);
        rc = ScanOn(db, *m_pScanFunction, kBranchValues, values, {node});
        values.RethrowAnyFailure();
    }
    if (rc != SQLITE_DONE) return FailFromDb();
    FinishBranchRows(rows, node);
    return true;
}

}  // namespace geo2d::nodestore
