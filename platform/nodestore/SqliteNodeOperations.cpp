// The node operations of the SQLite store: each a parameterised statement
// prepared once per store (SqliteSql.h), every change through the write
// gate (MayChange).
#include <sqlite3.h>

#include <algorithm>

#include "platform/nodestore/SqliteSql.h"
#include "platform/nodestore/SqliteStoreStatements.h"

namespace geo2d::nodestore {

bool SqliteNodeStore::BeginChange() {
    Query q(*this, sql::kSavepoint);
    return q.Done();
}

bool SqliteNodeStore::FinishChange(bool ok) {
    if (ok) {
        Query release(*this, sql::kReleaseSavepoint);
        return release.Done();
    }
    // The failure that got us here is the one worth reporting.
    std::string error = m_strError;
    { Query undo(*this, sql::kRollbackToSavepoint); undo.Done(); }
    { Query release(*this, sql::kReleaseSavepoint); release.Done(); }
    NoteUndoneChanges();
    m_bRemovalTriggerReady = false;
    m_strError = error;
    return false;
}

void SqliteNodeStore::DropStaleNumberedNames() {
    if (!m_bNumberedStale) return;
    m_numbered.clear();
    m_bNumberedStale = false;
}

void SqliteNodeStore::Remember(NodeId node, NodeId parent, const std::string& name, const Query& q, int urlColumn) {
    m_known.id = node;
    m_known.parent = parent;
    m_known.name = name;
    m_known.hasUrl = !q.IsNull(urlColumn);
    m_known.url = q.Bytes(urlColumn);
    m_known.stamp = Now();
}

int SqliteNodeStore::ReadNode(NodeId node) {
    if (Knows(node)) return SQLITE_ROW;
    Query q(*this, sql::kNodeRow);
    const int rc = q.Bind(1, node).Step();
    if (rc == SQLITE_ROW) Remember(node, q.Int(0), q.Bytes(1), q, 2);
    return rc;
}

bool SqliteNodeStore::SuspendRemovalTrigger() {
    if (!MayChange()) return false;
    m_bRemovalTriggerReady = false;
    return Exec(sql::kDropRemovalTrigger);
}

// The trigger, made again whenever it may be missing: it is made inside the
// caller's batch, and a batch rolled back takes it away again, as does
// SuspendRemovalTrigger. A store that only reads has none.
bool SqliteNodeStore::PrepareSubtreeRemoval() {
    if (m_bRemovalTriggerReady) return true;
    if (!Exec(sql::kRemovalTrigger)) return false;
    m_bRemovalTriggerReady = true;
    return true;
}

NodeId SqliteNodeStore::TopNode() { return kTopId; }

// The row last read answers for its node while nothing has changed since:
// a walk that finds a sub-node, then asks for its URL, its path and whether
// it exists, reads its row once.
bool SqliteNodeStore::Exists(NodeId node) {
    if (Knows(node)) return true;
    Query q(*this, sql::kNodeExists);
    return q.Bind(1, node).Step() == SQLITE_ROW;
}

bool SqliteNodeStore::GetParentAndName(NodeId node, NodeId& parent, std::string& name) {
    int rc = ReadNode(node);
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? Fail("no such node") : false;
    parent = m_known.parent;
    name = m_known.name;
    return true;
}

NodeId SqliteNodeStore::FindSubNode(NodeId parent, const std::string& name) {
    if (m_known.parent == parent && m_known.name == name && Knows(m_known.id)) return m_known.id;
    Query q(*this, sql::kFindSubNode);
    if (q.Bind(1, parent).Bind(2, name).Step() != SQLITE_ROW) return kNoNode;
    Remember(q.Int(0), parent, name, q, 1);
    return m_known.id;
}

NodeId SqliteNodeStore::CreateSubNode(NodeId parent, const std::string& name) {
    if (!MayChange()) return kNoNode;
    if (!IsValidNodeName(name)) {
        Fail("a node name must not be empty or contain '/'");
        return kNoNode;
    }
    if (FindSubNode(parent, name) != kNoNode) {
        Fail("a sub-node of that name exists already");
        return kNoNode;
    }
    return InsertSubNode(parent, name);
}

// A failed look counts as free: the insertion then fails and says why.
NodeId SqliteNodeStore::CreateSubNodeUnderFreeName(NodeId parent, const std::string& name) {
    if (!MayChange()) return kNoNode;
    if (!IsValidNodeName(name)) return CreateSubNode(parent, name);
    if (FindSubNode(parent, name) == kNoNode) return InsertSubNode(parent, name);
    DropStaleNumberedNames();
    const std::string free = m_numbered[parent].FirstFree(
        name, [this, parent](const std::string& candidate) { return FindSubNode(parent, candidate) != kNoNode; });
    return InsertSubNode(parent, free);
}

NodeId SqliteNodeStore::InsertSubNode(NodeId parent, const std::string& name) {
    OwnNodeWrite own(m_bOwnNodeWrite);
    if (!BeginChange()) return kNoNode;
    NodeId id = kNoNode;
    {
        Query bump(*this, sql::kTakeOrder);
        int rc = bump.Bind(1, parent).Step();
        if (rc == SQLITE_DONE) Fail("no such node");
        if (rc == SQLITE_ROW) {
            long long order = bump.Int(0);
            Query insert(*this, sql::kInsertNode);
            if (insert.Bind(1, parent).Bind(2, order).Bind(3, name).Done()) id = sqlite3_last_insert_rowid(m_pDb);
        }
    }
    return FinishChange(id != kNoNode) ? id : kNoNode;
}

long long SqliteNodeStore::CountSubNodes(NodeId node) {
    Query q(*this, sql::kCountSubNodes);
    int rc = q.Bind(1, node).Step();
    if (rc == SQLITE_ROW) return q.Int(0);
    if (rc == SQLITE_DONE) Fail("no such node");
    return -1;
}

// A walk's first step reads one sub-node; every further one reads the next
// few ahead, so that a walk over many sub-nodes asks once for each run of
// them, removals of its own sub-nodes in between included. A walk whose
// run went out of date (it changes the tree in other ways as it goes) reads
// one at a time.
Step SqliteNodeStore::NextSubNode(NodeId parent, long long after, SubNodeEntry& entry) {
    if (NextFromRun(parent, after, entry)) return Step::Found;
    const bool runWentStale = m_run.parent == parent && !(m_run.stamp == Now());
    const char* const sql = after == 0 || runWentStale
        ? sql::kFirstSubNode
        : sql::kRunOfSubNodes;
    Query q(*this, sql);
    q.Bind(1, parent).Bind(2, after);
    const int rc = ReadRun(parent, after, q);
    if (NextFromRun(parent, after, entry)) return Step::Found;
    if (rc != SQLITE_DONE) return Step::Failed;
    if (Exists(parent)) return Step::End;
    Fail("no such node");
    return Step::Failed;
}

int SqliteNodeStore::ReadRun(NodeId parent, long long after, Query& q) {
    m_run = SiblingRun();
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW) {
        KnownRow row;
        row.id = q.Int(0);
        row.order = q.Int(1);
        row.parent = parent;
        row.name = q.Bytes(2);
        row.hasUrl = !q.IsNull(3);
        row.url = q.Bytes(3);
        m_run.entries.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        m_run.entries.clear();
        return rc;
    }
    m_run.parent = parent;
    m_run.after = after;
    m_run.stamp = Now();
    return rc;
}

bool SqliteNodeStore::NextFromRun(NodeId parent, long long after, SubNodeEntry& entry) {
    if (m_run.parent != parent || parent == kNoNode || after < m_run.after || !(m_run.stamp == Now())) return false;
    for (const KnownRow& row : m_run.entries) {
        if (row.order <= after || row.id == kNoNode) continue;
        entry.id = row.id;
        entry.order = row.order;
        entry.name = row.name;
        m_known = row;
        m_known.stamp = Now();
        return true;
    }
    return false;
}

// A removal that took one of the run's own entries leaves the others as
// they were (it takes that entry's subtree, never a sibling); any other
// removal may have taken the run's parent, and the run is read again. The
// entry removed stays in place as a gap (kNoNode).
void SqliteNodeStore::KeepRunAcross(NodeId removed, bool runWasCurrent) {
    auto& entries = m_run.entries;
    auto gone = std::find_if(entries.begin(), entries.end(), [removed](const KnownRow& row) { return row.id == removed; });
    if (!runWasCurrent || gone == entries.end()) {
        m_run = SiblingRun();
        return;
    }
    gone->id = kNoNode;
    m_run.stamp = Now();
}

bool SqliteNodeStore::Remove(NodeId node) {
    if (node == kTopId) return Fail("the top node cannot be removed");
    if (!MayChange() || !PrepareSubtreeRemoval()) return false;
    OwnNodeWrite own(m_bOwnNodeWrite);
    DropStaleNumberedNames();
    // Only a parent that was given a taken name needs to hear which went.
    NodeId parent = kNoNode;
    std::string name;
    if (!m_numbered.empty() && !GetParentAndName(node, parent, name)) parent = kNoNode;
    const bool runWasCurrent = m_run.stamp == Now();
    bool ok;
    {
        // A node without sub-nodes (most are) needs no walk of its subtree.
        Query leaf(*this, sql::kRemoveLeaf);
        ok = leaf.Bind(1, node).Done();
    }
    if (ok && sqlite3_changes(m_pDb) == 0) {
        Query subtree(*this, sql::kRemoveSubtree);
        ok = subtree.Bind(1, node).Done() && (sqlite3_changes(m_pDb) > 0 || Fail("no such node"));
    }
    if (ok) KeepRunAcross(node, runWasCurrent);
    if (ok && parent != kNoNode) ReleaseName(node, parent, name);
    return ok;
}

// The removed node's own numbers went with it; those of nodes beneath it
// name parents that are gone, whose ids are never used again.
void SqliteNodeStore::ReleaseName(NodeId removed, NodeId parent, const std::string& name) {
    m_numbered.erase(removed);
    auto numbered = m_numbered.find(parent);
    if (numbered != m_numbered.end()) numbered->second.Released(name);
}

bool SqliteNodeStore::GetAlias(NodeId node, std::string& alias) {
    Query q(*this, sql::kGetAlias);
    int rc = q.Bind(1, node).Step();
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? Fail("no such node") : false;
    alias = q.Bytes(0);
    return true;
}

bool SqliteNodeStore::SetAlias(NodeId node, const std::string& alias) {
    if (!MayChange()) return false;
    OwnNodeWrite own(m_bOwnNodeWrite);
    Query q(*this, sql::kSetAlias);
    if (!q.Bind(1, node).Bind(2, alias).Done()) return false;
    return sqlite3_changes(m_pDb) == 1 || Fail("no such node");
}

bool SqliteNodeStore::GetOwnUrl(NodeId node, bool& hasOwn, std::string& url) {
    int rc = ReadNode(node);
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? Fail("no such node") : false;
    hasOwn = m_known.hasUrl;
    url = m_known.url;
    return true;
}

bool SqliteNodeStore::SetOwnUrl(NodeId node, bool clear, const std::string& url) {
    if (!MayChange()) return false;
    OwnNodeWrite own(m_bOwnNodeWrite);
    Query q(*this, sql::kSetUrl);
    q.Bind(1, node);
    if (clear) {
        q.BindNull(2);
    } else {
        q.Bind(2, url);
    }
    if (!q.Done()) return false;
    return sqlite3_changes(m_pDb) == 1 || Fail("no such node");
}

bool SqliteNodeStore::SetValue(NodeId node, const std::string& key, const std::string& value) {
    if (!MayChange()) return false;
    if (!Exists(node)) return Fail("no such node");
    Query q(*this, sql::kSetValue);
    return q.Bind(1, node).Bind(2, key).Bind(3, value).Done();
}

bool SqliteNodeStore::GetValue(NodeId node, const std::string& key, std::string& value) {
    Query q(*this, sql::kGetValue);
    int rc = q.Bind(1, node).Bind(2, key).Step();
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? Fail("no value of that name") : false;
    value = q.Bytes(0);
    return true;
}

bool SqliteNodeStore::RemoveValue(NodeId node, const std::string& key) {
    if (!MayChange()) return false;
    Query q(*this, sql::kRemoveValue);
    if (!q.Bind(1, node).Bind(2, key).Done()) return false;
    return sqlite3_changes(m_pDb) == 1 || Fail("no value of that name");
}

bool SqliteNodeStore::GetValueNames(NodeId node, std::vector<std::string>& names) {
    if (!Exists(node)) return Fail("no such node");
    Query q(*this, sql::kValueNames);
    q.Bind(1, node);
    std::vector<std::string> found;
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW) found.push_back(q.Bytes(0));
    if (rc != SQLITE_DONE) return false;
    names.swap(found);
    return true;
}

bool SqliteNodeStore::BeginBatch() {
    if (m_opening == Opening::OnlyChecking) return Fail("the workspace is open only to be checked");
    if (m_bInBatch) return Fail("a batch is open already");
    // Before the gate opens, a batch takes no write lock (query_only refuses
    // it); its first change waits for the checks, then writes as any.
    if (!Exec(m_opening == Opening::Open ? sql::kBeginBatch : sql::kBeginReading)) return false;
    m_bInBatch = true;
    return true;
}

bool SqliteNodeStore::CommitBatch() {
    if (!m_bInBatch) return Fail("no batch is open");
    m_bInBatch = false;
    if (m_bBatchLost) {
        m_bBatchLost = false;
        if (!sqlite3_get_autocommit(m_pDb)) Exec(sql::kRollback);
        return Fail("the changes were rolled back after a failure (" + m_strLostBecause + ")");
    }
    if (Exec(sql::kCommit)) return true;
    // A commit that failed leaves nothing of the batch behind.
    std::string error = m_strError;
    if (!sqlite3_get_autocommit(m_pDb)) Exec(sql::kRollback);
    return Fail(error);
}

bool SqliteNodeStore::RollbackBatch() {
    if (!m_bInBatch) return Fail("no batch is open");
    m_bInBatch = false;
    const bool lost = m_bBatchLost;
    m_bBatchLost = false;
    return (lost && sqlite3_get_autocommit(m_pDb)) || Exec(sql::kRollback);
}

std::string SqliteNodeStore::LastError() const { return m_strError; }

}  // namespace geo2d::nodestore
