// The SQLite workspace store: its opening (look, lock, check, then accept or
// refuse without writing) and the write gate. The node operations, the
// reading and the checking live in SqliteNodeOperations.cpp,
// SqliteStoreReading.cpp and SqliteStoreChecking.cpp; the SQL texts in
// SqliteSql.h.
//
// The opening's states (m_opening) and their transitions:
//
//   Looking         The connection is open; the file's lock is being taken
//                   and its marker, format and schema looked at. Becomes
//                   Open (a file checked whole here), CheckingBeside or
//                   CheckingHere (a file in write-ahead-log mode whose rows
//                   the caller reads next), OnlyChecking (OpenToCheck), or
//                   the store is never handed out (a refused file).
//   CheckingBeside  The checks run on a peek and a thread of their own
//                   (SqliteOpeningChecks.h) while the store reads the rows.
//   CheckingHere    No processor or thread was to spare: the same checks run
//                   on the store's connection and thread when they are
//                   waited for.
//                   Both checking states end where the checks are waited
//                   for: at the first reading of the rows, the first change,
//                   or Connection(). They become Open when the checks found
//                   nothing, else Refused.
//   Open            Writable: the gate is open.
//   Refused         The checks found damage; the file is never written, not
//                   even by the checkpoint of closing. Final.
//   OnlyChecking    Opened only to be checked; nothing is ever written.
//                   Final.
//   Adopt() makes a store Open at once.
//
// Invariants, asserted in AssertInvariants:
//   1. Nothing is written before the checks have passed: from the taking of
//      the file's lock the connection is query_only, and only OpenGate, in
//      Open, lifts that.
//   2. A peek at the file is open only while the store holds its lock and
//      writes nothing: checks running beside exist in CheckingBeside only,
//      and are over before the state changes.
//   3. A file not known to be sound (Refused, OnlyChecking, or closed still
//      checking) is closed without a checkpoint (KeepFileAsItIs); asserted
//      at closing.
//   4. The first problem the checks found is kept exactly in Refused.
#include "platform/nodestore/SqliteNodeStore.h"

#include <sqlite3.h>

#include <cassert>

#include "platform/nodestore/SqliteOpeningChecks.h"
#include "platform/nodestore/SqliteSchema.h"
#include "platform/nodestore/SqliteScan.h"
#include "platform/nodestore/SqliteSql.h"
#include "platform/nodestore/SqliteStoreFiles.h"
#include "platform/nodestore/SqliteStoreStatements.h"
#include "platform/nodestore/SqliteWorkspaceFile.h"
#include "platform/nodestore/StoreThreads.h"

namespace geo2d::nodestore {

SqliteNodeStore::SqliteNodeStore(sqlite3* db) : m_pDb(db), m_pScanFunction(std::make_unique<ScanFunction>()) {}

SqliteNodeStore::~SqliteNodeStore() {
    // Closed before its opening checks were waited for, a file they did not
    // pass is not moved on by a checkpoint; a peek may be open only while
    // the store holds its lock.
    const bool sound = m_opening == Opening::Open || (m_pChecks && m_pChecks->Passed());
    if (!sound && m_pDb) KeepFileAsItIs();
    assert(sound || m_bKeepFile || !m_pDb);  // 3
    m_pChecks.reset();
    if (m_bInBatch) Exec(sql::kRollback);
    for (auto& entry : m_statements) sqlite3_finalize(entry.second);
    sqlite3_close(m_pDb);
    // A file left as it is keeps no empty log that only this look made.
    if (m_bKeepFile && !m_strNewWal.empty()) {
        const files::PathInfo wal = files::LookAt(m_strNewWal);
        if (wal.exists && wal.size == 0) files::RemoveFile(m_strNewWal);
    }
}

std::unique_ptr<SqliteNodeStore> SqliteNodeStore::Open(const std::string& path, std::string& error,
                                                       IndexCheck indexCheck) {
    bool exists = false;
    std::string reason = CheckPath(path, exists);
    // A new workspace is made whole under another name and then linked in,
    // so that a path never holds a half-made one; it is then opened like any.
    if (reason.empty() && !exists) reason = MakeFreshFile(path);
    if (!reason.empty()) {
        error = "cannot open the workspace \"" + path + "\": " + reason;
        return nullptr;
    }
    return OpenExisting(path, false, indexCheck, error);
}

std::unique_ptr<SqliteNodeStore> SqliteNodeStore::Adopt(sqlite3* db) {
    std::unique_ptr<SqliteNodeStore> store(new SqliteNodeStore(db));
    store->m_opening = Opening::Open;
    if (db) store->WatchChanges();
    return store;
}

std::unique_ptr<SqliteNodeStore> SqliteNodeStore::OpenToCheck(const std::string& path, std::string& error) {
    bool exists = false;
    std::string reason = CheckPath(path, exists, true);
    if (reason.empty() && !exists) reason = "there is no such file";
    if (!reason.empty()) {
        error = "cannot check the workspace \"" + path + "\": " + reason;
        return nullptr;
    }
    return OpenExisting(path, true, IndexCheck::WhenRowsAreRead, error);
}

std::unique_ptr<SqliteNodeStore> SqliteNodeStore::OpenExisting(const std::string& path, bool toCheck,
                                                               IndexCheck indexCheck, std::string& error) {
    const std::string prefix = std::string(toCheck ? "cannot check" : "cannot open") + " the workspace \"" + path + "\": ";
    bool exists = false;
    std::string reason = CheckPath(path, exists, toCheck);
    if (reason.empty() && !exists) reason = "another program removed the file meanwhile";
    // The store first, so that it owns the connection from its opening on.
    std::unique_ptr<SqliteNodeStore> store(new SqliteNodeStore(nullptr));
    if (reason.empty()) reason = store->Connect(path, toCheck);
    if (reason.empty()) reason = store->CheckWorkspace(indexCheck);
    if (!reason.empty()) {
        error = prefix + reason;
        return nullptr;
    }
    if (!toCheck) {
        sqlite3_db_config(store->m_pDb, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        store->m_bKeepFile = false;
    }
    store->AssertInvariants();
    return store;
}

// The connection to the file at path, in Looking; "" when made, else why
// not. A file only to be checked that may not be written is read as it is.
std::string SqliteNodeStore::Connect(const std::string& path, bool toCheck) {
    const files::PathInfo wal = files::LookAt(path + "-wal");
    m_bAsItIs = toCheck && MayNotBeWritten(path);
    m_strFileName = m_bAsItIs ? AsItIsUri(path) : SqliteFileName(path);
    if (!wal.exists && !m_bAsItIs) m_strNewWal = path + "-wal";
    if (m_bAsItIs && wal.exists && wal.size > 0)
        m_strUnreadLog = "the write-ahead log \"" + path + "-wal\" beside it was not read (the file may not be"
                         " written, so it is read as it is): changes not yet moved into the file are left out";
    // One thread uses a store (the host's), so the connection takes no lock
    // of its own on each call.
    const int flags = m_bAsItIs ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI : SQLITE_OPEN_READWRITE;
    if (sqlite3_open_v2(m_strFileName.c_str(), &m_pDb, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        return m_pDb ? sqlite3_errmsg(m_pDb) : "out of memory";
    // Nothing another program left in the schema may call a function with
    // effects beyond its own result.
    sqlite3_db_config(m_pDb, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    WatchChanges();
    // Until the file is accepted, closing must not checkpoint a foreign
    // write-ahead log into it; a file only checked is never accepted.
    KeepFileAsItIs();
    if (toCheck) m_opening = Opening::OnlyChecking;
    return std::string();
}

std::string SqliteNodeStore::DescribeFailure(int rc) const {
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "it is open in another process or store";
    case SQLITE_NOTADB:
        return "it is not a workspace file";
    case SQLITE_CORRUPT:
        return "the file is corrupt (" + OneLine(m_strError) + ")";
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return "the file is read-only";
    default:
        return m_strError.empty() ? std::string(sqlite3_errstr(rc)) : m_strError;
    }
}

// Takes the file's lock in a read transaction (a file read as it is takes no
// lock), makes the connection query_only, and looks at the file; nothing is
// written before the file has passed every check.
std::string SqliteNodeStore::CheckWorkspace(IndexCheck indexCheck) {
    if (!m_bAsItIs && sqlite3_db_readonly(m_pDb, "main") == 1) return "the file is read-only";
    if (!m_bAsItIs && !Exec(sql::kExclusiveLocking)) return DescribeFailure(sqlite3_errcode(m_pDb));
    int rc = sqlite3_exec(m_pDb, m_bAsItIs ? sql::kBeginReading : sql::kBeginLocked, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        FailFromDb();
        return DescribeFailure(rc);
    }
    if (!Exec(sql::kQueryOnly)) {
        sqlite3_exec(m_pDb, sql::kRollback, nullptr, nullptr, nullptr);
        return DescribeFailure(sqlite3_errcode(m_pDb));
    }
    std::string reason = CheckMarker();
    if (reason.empty() && m_opening != Opening::OnlyChecking) reason = ForeignObjectsRefusal();
    if (reason.empty()) reason = ChooseChecks(indexCheck);
    if (reason.empty()) reason = CheckTopNode();
    sqlite3_exec(m_pDb, sql::kRollback, nullptr, nullptr, nullptr);
    if (!reason.empty() || m_opening == Opening::OnlyChecking) return reason;
    return Configure();
}

// A database with no tables at all is what a creation cut short leaves
// (files made before new workspaces were linked in whole); anything else
// without the marker belongs to another program.
std::string SqliteNodeStore::ForeignOrEmpty() {
    Query q(*this, sql::kCountSchema);
    if (q.Step() == SQLITE_ROW && q.Int(0) == 0)
        return "it is an empty SQLite database with no workspace in it, as a creation cut short leaves it;"
               " remove it to start afresh";
    return "it is an SQLite database of another program, not a workspace";
}

std::string SqliteNodeStore::CheckMarker() {
    {
        Query q(*this, sql::kApplicationId);
        int rc = q.Step();
        if (rc != SQLITE_ROW) return DescribeFailure(rc);
        if (q.Int(0) != kApplicationId) return ForeignOrEmpty();
    }
    Query q(*this, sql::kFormatAndVersion);
    int rc = q.Step();
    if (rc != SQLITE_ROW) return SchemaOr(DescribeFailure((rc & 0xff) == SQLITE_ERROR ? SQLITE_CORRUPT : rc));
    if (q.Bytes(0) != sql::kFormatName) return "it is an SQLite database of another program, not a workspace";
    if (q.Int(1) > kFormatVersion)
        return "it was written by a newer version of this program (format " + std::to_string(q.Int(1)) + ")";
    return std::string();
}

// A check reports every problem of the file itself (FileProblems). Opened
// to have its rows read, a file in write-ahead-log mode is checked when they
// are; any other is checked whole here, since switching it to write-ahead
// logging writes to it.
std::string SqliteNodeStore::ChooseChecks(IndexCheck indexCheck) {
    if (m_opening == Opening::OnlyChecking) return std::string();
    if (indexCheck == IndexCheck::WhenRowsAreRead) {
        Query q(*this, sql::kJournalMode);
        if (q.Step() == SQLITE_ROW && q.Bytes(0) == "wal") {
            StartOpeningChecks();
            return std::string();
        }
    }
    const std::string reason = CheckWholeFile();
    if (reason.empty()) OpenGate();
    return reason;
}

// The full check compares every index with its table (a file whose index
// disagrees would be read one way and written another).
std::string SqliteNodeStore::CheckWholeFile() {
    Query q(*this, sql::kIntegrityCheck);
    int rc = q.Step();
    if (rc != SQLITE_ROW) return DescribeFailure(rc);
    if (q.Bytes(0) != "ok") return "the file is corrupt (" + OneLine(q.Bytes(0)) + ")";
    return std::string();
}

std::string SqliteNodeStore::CheckTopNode() {
    Query q(*this, sql::kTopNode);
    int rc = q.Step();
    if (rc == SQLITE_DONE || (rc == SQLITE_ROW && q.Int(0) != 0)) return "the file is corrupt (no top node)";
    return rc == SQLITE_ROW ? std::string() : SchemaOr(DescribeFailure(rc));
}

// A table of ours that cannot be read was most likely changed or removed by
// another program, which the schema names better than the failure does.
std::string SqliteNodeStore::SchemaOr(const std::string& failure) {
    bool readable = false;
    const bool foreign = !ForeignSchemaObjects(m_pDb, &readable).empty();
    return readable && foreign ? ForeignObjectsRefusal() : failure;
}

// A file opened for use holds nothing but the workspace's own tables and
// indexes; a check lists the others among the file's problems instead.
std::string SqliteNodeStore::ForeignObjectsRefusal() {
    const std::vector<std::string> foreign = ForeignSchemaObjects(m_pDb);
    if (foreign.empty()) return std::string();
    if (foreign.size() == 1) return foreign.front();
    const size_t more = foreign.size() - 1;
    return foreign.front() + (more == 1 ? "; nor is 1 more object" : "; nor are " + std::to_string(more) + " more objects") +
           " of the file (a check lists them)";
}

// The store's own thread is one processor; the checks take a thread only
// where another is to spare, and the store's thread does them otherwise.
void SqliteNodeStore::StartOpeningChecks() {
    m_opening = Opening::CheckingHere;
    if (SpareProcessors() == 0) return;
    auto checks = std::make_unique<OpeningChecks>();
    if (!checks->Start(m_strFileName)) return;
    m_pChecks = std::move(checks);
    m_opening = Opening::CheckingBeside;
}

bool SqliteNodeStore::MayChange() {
    switch (m_opening) {
    case Opening::Open:
        return true;
    case Opening::CheckingBeside:
    case Opening::CheckingHere:
        TakeOpeningChecks(nullptr, true, 0);
        return m_opening == Opening::Open || Fail(m_strCheckFailure);
    case Opening::Refused:
        return Fail(m_strCheckFailure);
    case Opening::OnlyChecking:
        return Fail("the workspace is open only to be checked");
    case Opening::Looking:
        break;
    }
    return Fail("the workspace is still being opened");
}

// The one place the connection is let write, once its checks passed.
void SqliteNodeStore::OpenGate() {
    assert(!m_pChecks && m_strCheckFailure.empty());
    if (Exec(sql::kWritable)) m_opening = Opening::Open;
}

void SqliteNodeStore::AssertInvariants() const {
#ifndef NDEBUG
    const bool queryOnly = sqlite3_db_readonly(m_pDb, "main") == 1 || [this] {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(m_pDb, sql::kIsQueryOnly, -1, &statement, nullptr);
        const bool on = statement && sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int(statement, 0) == 1;
        sqlite3_finalize(statement);
        return on;
    }();
    assert(m_opening == Opening::Open || queryOnly);                        // 1
    assert((m_pChecks != nullptr) == (m_opening == Opening::CheckingBeside));  // 2
    assert((m_opening == Opening::Refused) == !m_strCheckFailure.empty());   // 4
#endif
}

sqlite3* SqliteNodeStore::Connection() {
    MayChange();
    return m_pDb;
}

// Write-ahead logging with a full sync on every commit: a commit that has
// returned survives a crash or a kill, and the file is never left
// half-written. A file whose checks are still to come is in write-ahead-log
// mode already, so switching writes nothing.
std::string SqliteNodeStore::Configure() {
    {
        Statement statement;
        int rc = nodestore::Prepare(m_pDb, sql::kToWriteAheadLog, statement);
        if (rc == SQLITE_OK) rc = sqlite3_step(statement.get());
        if (rc != SQLITE_ROW) {
            FailFromDb();
            return DescribeFailure(rc);
        }
        const unsigned char* mode = sqlite3_column_text(statement.get(), 0);
        if (!mode || std::string(reinterpret_cast<const char*>(mode)) != "wal")
            return "cannot switch the file to write-ahead logging";
    }
    if (!Exec(sql::kFullSync)) return DescribeFailure(sqlite3_errcode(m_pDb));
    return std::string();
}

void SqliteNodeStore::KeepFileAsItIs() {
    sqlite3_db_config(m_pDb, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    m_bKeepFile = true;
}

}  // namespace geo2d::nodestore
