// The store's kept statements, its failures and what it watches on its
// connection; see SqliteStoreStatements.h.
#include "platform/nodestore/SqliteStoreStatements.h"

#include <cstring>

#include "platform/nodestore/SqliteSql.h"

namespace geo2d::nodestore {

// The statement's slot is made before the statement: an allocation that
// fails then leaves no statement unfinalized, which would keep the file
// open (and locked) after the store is gone.
sqlite3_stmt* SqliteNodeStore::Prepare(const char* sql) {
    auto it = m_statements.find(sql);
    if (it != m_statements.end() && it->second) return it->second;
    if (it == m_statements.end()) it = m_statements.emplace(sql, nullptr).first;
    sqlite3_stmt* stmt = nullptr;
    m_nPrepareError = sqlite3_prepare_v3(m_pDb, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (m_nPrepareError != SQLITE_OK) {
        sqlite3_finalize(stmt);
        FailFromDb();
        return nullptr;
    }
    it->second = stmt;
    return stmt;
}

bool SqliteNodeStore::Exec(const char* sql) {
    char* message = nullptr;
    int rc = sqlite3_exec(m_pDb, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) Fail(message ? message : sqlite3_errstr(rc));
    sqlite3_free(message);
    if (rc != SQLITE_OK) {
        NoteUndoneChanges();
        CheckBatchStillOpen();
    }
    return rc == SQLITE_OK;
}

bool SqliteNodeStore::Fail(const std::string& what) {
    m_strError = what;
    return false;
}

bool SqliteNodeStore::FailFromDb() { return Fail(sqlite3_errmsg(m_pDb)); }

// The rollback hook counts every rollback of a transaction, SQLite's own
// after a failure included; a trigger made inside the transaction went with
// it, and names taken inside it are free again. The update hook sees node
// rows deleted or changed by anything but the store's own calls (a changeset
// applied back), which may have freed any name or, changing a row, moved a
// node; a rollback may take a move back too. Both only mark what they
// saw: they may come in the middle of a call that uses what they make stale.
void SqliteNodeStore::WatchChanges() {
    auto rolledBack = [](void* context) {
        auto* store = static_cast<SqliteNodeStore*>(context);
        store->NoteUndoneChanges();
        store->m_bRemovalTriggerReady = false;
        store->m_bNumberedStale = true;
        store->NotePlaceChange();
    };
    sqlite3_rollback_hook(m_pDb, rolledBack, this);
    auto changed = [](void* context, int op, const char*, const char* table, sqlite3_int64) {
        auto* store = static_cast<SqliteNodeStore*>(context);
        if (op == SQLITE_INSERT || store->m_bOwnNodeWrite || std::strcmp(table, "node") != 0) return;
        store->m_bNumberedStale = true;
        if (op == SQLITE_UPDATE) store->NotePlaceChange();
    };
    sqlite3_update_hook(m_pDb, changed, this);
}

SqliteNodeStore::Stamp SqliteNodeStore::Now() const {
    Stamp now;
    now.changes = sqlite3_total_changes(m_pDb);
    now.undone = m_nUndoneChanges;
    return now;
}

void SqliteNodeStore::CheckBatchStillOpen() {
    if (!m_bInBatch || m_bBatchLost || !sqlite3_get_autocommit(m_pDb)) return;
    m_bBatchLost = true;
    m_strLostBecause = m_strError.empty() ? std::string(sqlite3_errmsg(m_pDb)) : m_strError;
    // What the batch's caller does until it ends goes into a transaction
    // that is never committed; should even that fail, every statement is
    // refused (Query::Step).
    sqlite3_exec(m_pDb, sql::kBeginBatch, nullptr, nullptr, nullptr);
}

}  // namespace geo2d::nodestore
