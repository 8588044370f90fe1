// The SQLite store's reading of every row at once (ReadRows and
// ReadRowsAsTheyCome): two scans on the store's own connection, whose rows
// the checks of an opening share (SqliteOpeningChecks.h).
#include <sqlite3.h>

#include <algorithm>

#include "platform/nodestore/SqliteOpeningChecks.h"
#include "platform/nodestore/SqliteRowReading.h"
#include "platform/nodestore/SqliteScan.h"
#include "platform/nodestore/SqliteSql.h"
#include "platform/nodestore/SqliteStoreStatements.h"

namespace geo2d::nodestore {

// The checks beside the reading may be looking at the node rows they were
// given: however the caller's use of the rows ends (a failure thrown out of
// the reading or of the caller's building), they are over before the rows
// can go.
class SqliteNodeStore::ChecksJoined {
public:
    explicit ChecksJoined(SqliteNodeStore& store) : m_store(store) {}
    ChecksJoined(const ChecksJoined&) = delete;
    ChecksJoined& operator=(const ChecksJoined&) = delete;
    ~ChecksJoined() {
        if (m_store.m_pChecks) m_store.m_pChecks->Join();
    }

private:
    SqliteNodeStore& m_store;
};

bool SqliteNodeStore::ReadRows(StoreRows& rows, const RowProgress& progress) {
    ChecksJoined joined(*this);
    uint64_t valueHash = 0;
    const bool read = ReadAll(rows, progress, valueHash);
    return TakeOpeningChecks(&rows, read, valueHash);
}

// The caller builds from the rows while the checks beside them run; checks
// to be run here run first, so that the caller sees the rows only once.
bool SqliteNodeStore::ReadRowsAsTheyCome(StoreRows& rows, const RowProgress& progress, RowArrival& arrival) {
    if (m_opening != Opening::CheckingBeside && m_opening != Opening::CheckingHere) return ReadRows(rows, progress);
    ChecksJoined joined(*this);
    uint64_t valueHash = 0;
    const bool read = ReadAll(rows, progress, valueHash);
    const bool here = m_opening == Opening::CheckingHere;
    const bool taken = here ? TakeOpeningChecks(&rows, read, valueHash) : read;
    if (taken) {
        arrival.NodesRead();
        if (!rows.values.empty()) arrival.ValuesRead(rows.values.size());
    }
    return here ? taken : TakeOpeningChecks(&rows, read, valueHash);
}

// Both scans in one read transaction of their own unless the caller's batch
// is open; it ends however the reading does (an allocation failing in the
// middle throws).
bool SqliteNodeStore::ReadAll(StoreRows& rows, const RowProgress& progress, uint64_t& valueHash) {
    rows = StoreRows();
    rows.top = kTopId;
    struct ReadTransaction {
        SqliteNodeStore& store;
        bool open;
        ~ReadTransaction() {
            if (open) store.Exec(sql::kRollback);
        }
    } transaction{*this, sqlite3_get_autocommit(m_pDb) != 0};
    if (transaction.open && !Exec(sql::kBeginReading)) return transaction.open = false;
    if (!ReadNodeRows(rows)) return false;
    if (m_pChecks) m_pChecks->GiveNodeRows(rows.nodes);
    if (!ReadValueRows(rows, progress, rows.nodes.size(), valueHash)) return false;
    if (m_pChecks) m_pChecks->GiveValueRows(rows.values, valueHash);
    return true;
}

// SQLITE_DONE when every row was taken, SQLITE_ROW when the sink stopped,
// else the failure (recorded as the store's error). See SqliteScan.h.
int SqliteNodeStore::Scan(const char* sql, ScanSink& sink) {
    if (RegisterScanFunction(m_pDb, *m_pScanFunction) != SQLITE_OK) {
        FailFromDb();
        return sqlite3_errcode(m_pDb);
    }
    Query q(*this, sql);
    RunningScan running(*m_pScanFunction, sink);
    return q.Step();
}

// How many rows a table holds, for the room made before reading them and
// for the progress: its highest id (ids are never reused, and few rows are
// removed), unless that lies beyond plausible, as a damaged file's far-off id
// (2^40) may; the rows are counted then, so that no such room is asked for.
size_t SqliteNodeStore::RowsExpected(const char* highestSql, const char* countSql, size_t plausible) {
    long long highest = 0;
    {
        Query q(*this, highestSql);
        if (q.Step() == SQLITE_ROW) highest = std::max(0LL, q.Int(0));
    }
    if (static_cast<unsigned long long>(highest) <= plausible) return static_cast<size_t>(highest);
    Query count(*this, countSql);
    return count.Step() == SQLITE_ROW ? static_cast<size_t>(std::max(0LL, count.Int(0))) : 0;
}

bool SqliteNodeStore::ReadNodeRows(StoreRows& rows) {
    rows.nodes.reserve(RowsExpected(sql::kHighestNode, sql::kCountNodes, kPlausibleNodes));
    NodeRowSink sink(rows);
    const int rc = Scan(sql::kScanNodes, sink);
    sink.RethrowAnyFailure();
    return rc == SQLITE_DONE;
}

bool SqliteNodeStore::ReadValueRows(StoreRows& rows, const RowProgress& progress, size_t nodes, uint64_t& hash) {
    const size_t total = RowsExpected(sql::kHighestValue, sql::kCountValues,
                                      std::max(kPlausibleNodes, kPlausibleValuesPerNode * nodes));
    rows.values.reserve(total);
    ValueRowSink sink(rows.values, rows.problems, progress, nodes, total);
    const int rc = Scan(sql::kScanValues, sink);
    sink.RethrowAnyFailure();
    hash = sink.Hash();
    return rc == SQLITE_DONE;
}

}  // namespace geo2d::nodestore
