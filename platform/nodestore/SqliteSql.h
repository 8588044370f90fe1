// Every SQL text of the SQLite node store, its reading and its checks, in
// one place: the schema of a workspace, the statements of the node
// operations, and the scans that hand rows to geo2d_take (SqliteScan.h).
// Internal to the node stores. Texts are bound as parameters, never spliced
// into these.
#pragma once

namespace geo2d::nodestore::sql {

// ---------------------------------------------------------------- the schema

inline constexpr char kFormatName[] = "geo2d-node-store";

// Sub-nodes are found by (parent, name) and walked by (parent, ord); each
// parent keeps the last order key it handed out (so keys are never reused)
// and its number of sub-nodes (so counting costs nothing on a large tree).
// AUTOINCREMENT keeps node ids from being reused after a removal.
inline constexpr char kSchema[] =
    "CREATE TABLE meta(key TEXT PRIMARY KEY, value ANY) WITHOUT ROWID;"
    "CREATE TABLE node("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " parent INTEGER NOT NULL,"
    " ord INTEGER NOT NULL,"
    " name BLOB NOT NULL,"
    " alias BLOB NOT NULL,"
    " url BLOB,"
    " last_ord INTEGER NOT NULL DEFAULT 0,"
    " sub_count INTEGER NOT NULL DEFAULT 0);"
    "CREATE UNIQUE INDEX node_by_name ON node(parent, name);"
    "CREATE UNIQUE INDEX node_by_order ON node(parent, ord);"
    "CREATE TABLE value("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " node INTEGER NOT NULL,"
    " name BLOB NOT NULL,"
    " value BLOB NOT NULL);"
    "CREATE UNIQUE INDEX value_by_name ON value(node, name);"
    "INSERT INTO node(id, parent, ord, name, alias) VALUES(1, 0, 0, x'', x'');";

// ------------------------------------------------------ the node operations

inline constexpr char kSavepoint[] = "SAVEPOINT change";
inline constexpr char kReleaseSavepoint[] = "RELEASE change";
inline constexpr char kRollbackToSavepoint[] = "ROLLBACK TO change";
inline constexpr char kNodeRow[] = "SELECT parent, name, url FROM node WHERE id = ?1";
inline constexpr char kBeginBatch[] = "BEGIN IMMEDIATE";
inline constexpr char kBeginReading[] = "BEGIN";
inline constexpr char kBeginLocked[] = "BEGIN EXCLUSIVE";
inline constexpr char kCommit[] = "COMMIT";
inline constexpr char kRollback[] = "ROLLBACK";
inline constexpr char kDropRemovalTrigger[] = "DROP TRIGGER IF EXISTS temp.geo2d_node_removed";
inline constexpr char kNodeExists[] = "SELECT 1 FROM node WHERE id = ?1";
inline constexpr char kFindSubNode[] = "SELECT id, url FROM node WHERE parent = ?1 AND name = ?2";
inline constexpr char kCountSubNodes[] = "SELECT sub_count FROM node WHERE id = ?1";
inline constexpr char kRemoveLeaf[] = "DELETE FROM node WHERE id = ?1 AND sub_count = 0";
inline constexpr char kGetAlias[] = "SELECT alias FROM node WHERE id = ?1";
inline constexpr char kSetAlias[] = "UPDATE node SET alias = ?2 WHERE id = ?1";
inline constexpr char kSetUrl[] = "UPDATE node SET url = ?2 WHERE id = ?1";
inline constexpr char kGetValue[] = "SELECT value FROM value WHERE node = ?1 AND name = ?2";
inline constexpr char kRemoveValue[] = "DELETE FROM value WHERE node = ?1 AND name = ?2";
inline constexpr char kValueNames[] = "SELECT name FROM value WHERE node = ?1 ORDER BY id";
inline constexpr char kTakeOrder[] =
    "UPDATE node SET last_ord = last_ord + 1, sub_count = sub_count + 1"
    " WHERE id = ?1 RETURNING last_ord";
inline constexpr char kInsertNode[] = "INSERT INTO node(parent, ord, name, alias) VALUES(?1, ?2, ?3, x'')";
inline constexpr char kSetValue[] =
    "INSERT INTO value(node, name, value) VALUES(?1, ?2, ?3)"
    " ON CONFLICT(node, name) DO UPDATE SET value = excluded.value";
inline constexpr char kFirstSubNode[] =
    "SELECT id, ord, name, url FROM node WHERE parent = ?1 AND ord > ?2 ORDER BY ord LIMIT 1";
inline constexpr char kRunOfSubNodes[] =
    "SELECT id, ord, name, url FROM node WHERE parent = ?1 AND ord > ?2 ORDER BY ord LIMIT 64";

// Removing a node takes the node and everything beneath it in one
// statement, so that it is atomic without a savepoint of its own: the
// connection's own trigger (in its temporary schema, never in the file)
// takes each removed node's values with it and its parent's count of
// sub-nodes down. Counts of nodes that go as well do not matter; the one
// count that stays is that of the removed node's parent, lowered once.
//
// Nothing in the statement can fail halfway but running out of memory or
// disk or an I/O error, which roll the whole transaction back, so SQLite
// keeps no journal of its own for it (a journal of every page the statement
// touches, per removed node, cost more than the removal). That holds only
// while the trigger calls no function and can meet no constraint: hence no
// WHEN clause and the update "OR IGNORE" (the count is never NULL and is not
// indexed, so nothing is ever ignored). Without a WHEN clause the trigger
// would double any other deletion of node rows on the connection, a
// changeset applied back for one: SuspendRemovalTrigger takes it away for
// that, and the next removal makes it again.
inline constexpr char kRemoveSubtree[] =
    "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL SELECT node.id FROM node JOIN sub ON node.parent = sub.id)"
    " DELETE FROM node WHERE id IN (SELECT id FROM sub)";
inline constexpr char kRemovalTrigger[] =
    "CREATE TEMP TRIGGER IF NOT EXISTS geo2d_node_removed AFTER DELETE ON main.node"
    " BEGIN"
    " DELETE FROM value WHERE node = old.id;"
    " UPDATE OR IGNORE node SET sub_count = sub_count - 1 WHERE id = old.parent;"
    " END";


// ----------------------------------------------------------------- the move

inline constexpr char kMoveLastOrder[] = "SELECT last_ord FROM node WHERE id = ?1";
// A row when ?2 is ?1 or lies above it.
inline constexpr char kMoveIsAbove[] =
    "WITH RECURSIVE up(id) AS (SELECT ?1 UNION SELECT node.parent FROM node JOIN up ON node.id = up.id"
    " WHERE node.parent <> 0) SELECT 1 FROM up WHERE id = ?2";
inline constexpr char kMoveOrderUnder[] = "SELECT ord FROM node WHERE id = ?1 AND parent = ?2";
inline constexpr char kMoveNode[] = "UPDATE node SET parent = ?2, ord = ?3, name = ?4 WHERE id = ?1";
inline constexpr char kMoveShiftFollowing[] =
    "UPDATE node SET ord = ord + ?3 WHERE parent = ?1 AND ord >= ?2 AND id <> ?4";
inline constexpr char kMoveArrived[] = "UPDATE node SET last_ord = ?2, sub_count = sub_count + ?3 WHERE id = ?1";
inline constexpr char kMoveLeft[] = "UPDATE node SET sub_count = sub_count - 1 WHERE id = ?1";
// The ids of the branch of ?1: its subtree, and every node above it.
#define GEO2D_BRANCH                                                                                            \
    "WITH RECURSIVE below(id) AS (SELECT ?1 UNION ALL SELECT node.id FROM node JOIN below ON node.parent = below.id)," \
    " above(id) AS (SELECT parent FROM node WHERE id = ?1 UNION SELECT node.parent FROM node JOIN above"            \
    " ON node.id = above.id WHERE node.parent <> 0), branch(id) AS (SELECT id FROM below UNION SELECT id FROM above) "
inline constexpr char kBranchNodes[] = GEO2D_BRANCH
    "SELECT 1 FROM node WHERE id IN branch AND geo2d_take(id, parent, ord, name, alias, url, last_ord, sub_count)";
inline constexpr char kBranchValues[] =
    GEO2D_BRANCH "SELECT 1 FROM value WHERE node IN branch AND geo2d_take(id, node, name, value)";
#undef GEO2D_BRANCH

// --------------------------------------------------------------- the reading

inline constexpr char kHighestNode[] = "SELECT max(id) FROM node";
inline constexpr char kCountNodes[] = "SELECT count(*) FROM node";
inline constexpr char kHighestValue[] = "SELECT max(id) FROM value";
inline constexpr char kCountValues[] = "SELECT count(*) FROM value";
inline constexpr char kScanNodes[] =
    "SELECT 1 FROM node WHERE geo2d_take(id, parent, ord, name, alias, url, last_ord, sub_count)";
inline constexpr char kScanValues[] = "SELECT 1 FROM value WHERE geo2d_take(id, node, name, value)";

// ---------------------------------------------------- the opening and checks

inline constexpr char kJournalMode[] = "PRAGMA journal_mode";
inline constexpr char kToWriteAheadLog[] = "PRAGMA journal_mode=WAL";
inline constexpr char kFullSync[] = "PRAGMA synchronous=FULL";
inline constexpr char kExclusiveLocking[] = "PRAGMA locking_mode=EXCLUSIVE";
inline constexpr char kQueryOnly[] = "PRAGMA query_only=ON";
inline constexpr char kWritable[] = "PRAGMA query_only=OFF";
inline constexpr char kIsQueryOnly[] = "PRAGMA query_only";
inline constexpr char kApplicationId[] = "PRAGMA application_id";
inline constexpr char kFormatAndVersion[] =
    "SELECT (SELECT value FROM meta WHERE key = 'format'), (SELECT value FROM meta WHERE key = 'version')";
inline constexpr char kCountSchema[] = "SELECT count(*) FROM sqlite_schema";
inline constexpr char kTopNode[] = "SELECT parent FROM node WHERE id = 1";
inline constexpr char kQuickCheck[] = "PRAGMA quick_check(1)";
inline constexpr char kIntegrityCheck[] = "PRAGMA integrity_check(1)";
// Followed by the most lines to report, and ")".
inline constexpr char kIntegrityCheckOf[] = "PRAGMA integrity_check(";
// The table is read, never an index that covers the columns read: the
// index is what the rows are compared with.
inline constexpr char kScanNodeKeys[] = "SELECT 1 FROM node NOT INDEXED WHERE geo2d_take(id, parent, ord, name)";
inline constexpr char kScanValueKeys[] = "SELECT 1 FROM value NOT INDEXED WHERE geo2d_take(id, node, name)";
// Each index's entries: the key columns, then the rowid.
inline constexpr char kScanNodeByName[] = "SELECT 1 FROM node INDEXED BY node_by_name WHERE geo2d_take(parent, name, id)";
inline constexpr char kScanNodeByOrder[] = "SELECT 1 FROM node INDEXED BY node_by_order WHERE geo2d_take(parent, ord, id)";
inline constexpr char kScanValueByName[] = "SELECT 1 FROM value INDEXED BY value_by_name WHERE geo2d_take(node, name, id)";

}  // namespace geo2d::nodestore::sql
