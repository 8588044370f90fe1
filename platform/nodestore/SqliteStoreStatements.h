// What every part of the SQLite store's code shares: the one wrapper of a
// statement the store keeps (Query), and the mark of the store's own writes
// to node rows. Internal to SqliteNodeStore's sources.
#pragma once

#include <sqlite3.h>

#include <climits>
#include <string>

#include "platform/nodestore/SqliteNodeStore.h"

namespace geo2d::nodestore {

constexpr NodeId kTopId = 1;

// The integrity check's report, on one line for the host's message.
inline std::string OneLine(std::string report) {
    const std::string banner = "*** in database main ***\n";
    if (report.compare(0, banner.size(), banner) == 0) report.erase(0, banner.size());
    for (size_t at = report.find('\n'); at != std::string::npos; at = report.find('\n', at)) report.replace(at, 1, "; ");
    return report;
}

// Marks the store's own writes to node rows for as long as it lives, so that
// the connection's watch on those rows tells them from anybody else's.
class OwnNodeWrite {
public:
    explicit OwnNodeWrite(bool& mark) : m_mark(mark), m_bWas(mark) { m_mark = true; }
    OwnNodeWrite(const OwnNodeWrite&) = delete;
    OwnNodeWrite& operator=(const OwnNodeWrite&) = delete;
    ~OwnNodeWrite() { m_mark = m_bWas; }

private:
    bool& m_mark;
    bool m_bWas;
};

// One use of a cached statement: bound, stepped, then reset on scope exit.
// A statement that may write passes the write gate first (MayChange), so
// that no change reaches a file before its checks have passed, whichever
// operation asks for it; the opening's own pragmas are looked at under
// query_only.
class SqliteNodeStore::Query {
public:
    Query(SqliteNodeStore& store, const char* sql) : m_store(store), m_pStmt(store.Prepare(sql)) {
        if (!m_pStmt) m_nBindError = store.m_nPrepareError;
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    ~Query() {
        if (!m_pStmt) return;
        sqlite3_reset(m_pStmt);
        sqlite3_clear_bindings(m_pStmt);
    }

    Query& Bind(int index, long long number) {
        if (m_pStmt && m_nBindError == SQLITE_OK) m_nBindError = sqlite3_bind_int64(m_pStmt, index, number);
        return *this;
    }
    // Texts are bound as BLOBs with their length; data() is never null, so
    // an empty text is an empty BLOB and never NULL.
    Query& Bind(int index, const std::string& bytes) {
        if (!m_pStmt || m_nBindError != SQLITE_OK) return *this;
        m_nBindError = bytes.size() > static_cast<size_t>(INT_MAX)
                           ? SQLITE_TOOBIG
                           : sqlite3_bind_blob(m_pStmt, index, bytes.data(), static_cast<int>(bytes.size()),
                                               SQLITE_TRANSIENT);
        return *this;
    }
    Query& BindNull(int index) {
        if (m_pStmt && m_nBindError == SQLITE_OK) m_nBindError = sqlite3_bind_null(m_pStmt, index);
        return *this;
    }

    // SQLITE_ROW, SQLITE_DONE, or a failure already recorded in the store.
    int Step() {
        if (m_nBindError != SQLITE_OK) {
            if (!m_pStmt) return m_nBindError;
            m_store.Fail(std::string("cannot bind a parameter: ") + sqlite3_errstr(m_nBindError));
            return m_nBindError;
        }
        if (m_store.m_opening != Opening::Looking && !sqlite3_stmt_readonly(m_pStmt) && !m_store.MayChange())
            return SQLITE_READONLY;
        m_store.CheckBatchStillOpen();
        if (m_store.m_bBatchLost && sqlite3_get_autocommit(m_store.m_pDb)) {
            m_store.Fail("the batch was lost (" + m_store.m_strLostBecause + ")");
            return SQLITE_ABORT;
        }
        int rc = sqlite3_step(m_pStmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            m_store.FailFromDb();
            m_store.NoteUndoneChanges();
            m_store.CheckBatchStillOpen();
        }
        return rc;
    }
    bool Done() { return Step() == SQLITE_DONE; }
    sqlite3_stmt* Statement() const { return m_pStmt; }

    long long Int(int column) const { return sqlite3_column_int64(m_pStmt, column); }
    bool IsNull(int column) const { return sqlite3_column_type(m_pStmt, column) == SQLITE_NULL; }
    std::string Bytes(int column) const {
        const void* data = sqlite3_column_blob(m_pStmt, column);
        int size = sqlite3_column_bytes(m_pStmt, column);
        return data ? std::string(static_cast<const char*>(data), static_cast<size_t>(size)) : std::string();
    }

private:
    SqliteNodeStore& m_store;
    sqlite3_stmt* m_pStmt;
    int m_nBindError = SQLITE_OK;
};

}  // namespace geo2d::nodestore
