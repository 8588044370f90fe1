// The SQLite workspace store: opening (check, then lock, then accept or
// refuse without writing), the schema, and every node operation as a
// parameterised statement prepared once per store.
#include "platform/nodestore/SqliteNodeStore.h"

#include "platform/nodestore/SqliteOpeningChecks.h"
#include "platform/nodestore/SqliteRowReading.h"
#include "platform/nodestore/SqliteSchema.h"
#include "platform/nodestore/SqliteScan.h"
#include "platform/nodestore/SqliteStoreFiles.h"
#include "platform/nodestore/StoreRows.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>

namespace geo2d::nodestore {

namespace {

constexpr NodeId kTopId = 1;

// Statements and connections made for one use, finalized and closed however
// the use ends (an allocation failing in the middle throws): one left open
// would keep the file locked for good.
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;
struct CloseConnection {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;

Statement PrepareOnce(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        statement = nullptr;
    }
    return Statement(statement);
}
constexpr char kFormatName[] = "geo2d-node-store";

// Sub-nodes are found by (parent, name) and walked by (parent, ord); each
// parent keeps the last order key it handed out (so keys are never reused)
// and its number of sub-nodes (so counting costs nothing on a large tree).
// AUTOINCREMENT keeps node ids from being reused after a removal.
constexpr char kSchema[] =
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
constexpr char kRemoveSubtree[] =
    "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL SELECT node.id FROM node JOIN sub ON node.parent = sub.id)"
    " DELETE FROM node WHERE id IN (SELECT id FROM sub)";
constexpr char kRemovalTrigger[] =
    "CREATE TEMP TRIGGER IF NOT EXISTS geo2d_node_removed AFTER DELETE ON main.node"
    " BEGIN"
    " DELETE FROM value WHERE node = old.id;"
    " UPDATE OR IGNORE node SET sub_count = sub_count - 1 WHERE id = old.parent;"
    " END";

// The first 100 bytes of an SQLite file; false when the file is shorter or
// does not begin with the SQLite magic.
bool ReadSqliteHeader(const std::string& path, unsigned char (&header)[100]) {
    static const char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                    'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    return files::ReadFirstBytes(path, header, sizeof header) && std::memcmp(header, kMagic, sizeof kMagic) == 0;
}

// An SQLite file is a whole number of pages; one that is not was cut short
// (or grown) by something else, even where the integrity check would read
// the missing bytes as zeros and find nothing wrong.
std::string CheckWholePages(const unsigned char (&header)[100], long long size) {
    long pageSize = (header[16] << 8) | header[17];
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) return "the file is corrupt (its page size is not valid)";
    if (size % pageSize == 0) return std::string();
    return "the file is corrupt (it is " + std::to_string(static_cast<long long>(size)) + " bytes long, not a whole number of " +
           std::to_string(pageSize) + "-byte pages: it was cut short)";
}

// Why an existing file can't be a workspace we may open (only to read it,
// when readOnlyAllowed), or "" when it may.
std::string CheckExistingFile(const std::string& path, const files::PathInfo& file, bool readOnlyAllowed) {
    if (!file.regularFile) return "it is not a regular file";
    if (file.size == 0)
        return "the file is empty, not a workspace (this program never leaves one; remove it to start afresh)";
    unsigned char header[100];
    if (!ReadSqliteHeader(path, header)) return "it is not a workspace file";
    std::string cut = CheckWholePages(header, file.size);
    if (!cut.empty()) return cut;
    // The permission bits are honoured even where the user could override
    // them (root): a file marked read-only is not written behind its back.
    if (file.readOnly && !readOnlyAllowed) return "the file is read-only";
    return std::string();
}

// The integrity check's report, on one line for the host's message.
std::string OneLine(std::string report) {
    const std::string banner = "*** in database main ***\n";
    if (report.compare(0, banner.size(), banner) == 0) report.erase(0, banner.size());
    for (size_t at = report.find('\n'); at != std::string::npos; at = report.find('\n', at)) report.replace(at, 1, "; ");
    return report;
}

// Why nothing may be opened at path, or "" when an existing file may be
// looked at (exists) or a new one created there.
std::string CheckPath(const std::string& path, bool& exists, bool readOnlyAllowed = false) {
    exists = false;
    // SQLite would take an empty name for a temporary database of its own.
    if (path.empty()) return "no file name was given";
    const files::PathInfo file = files::LookAt(path);
    exists = file.exists;
    if (exists) return CheckExistingFile(path, file, readOnlyAllowed);
    if (!file.error.empty()) return file.error;
    const std::string folder = files::ParentFolder(path);
    if (!files::Exists(folder)) return "the folder \"" + folder + "\" does not exist";
    // As for files, the permission bits are honoured even for root.
    if (files::FolderIsReadOnly(folder))
        return "the folder \"" + folder + "\" is read-only: no new workspace can be made in it";
    return std::string();
}

std::string ColumnBytes(sqlite3_stmt* statement, int column) {
    const void* data = sqlite3_column_blob(statement, column);
    return data ? std::string(static_cast<const char*>(data), static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                : std::string();
}

// A path that looks like a URI is still a plain file name.
std::string SqliteFileName(const std::string& path) { return path.compare(0, 5, "file:") == 0 ? "./" + path : path; }

// The URI that opens path read-only and as it is: no lock, no log, no file
// made beside it. Every byte but the unreserved ones is escaped; an absolute
// path keeps an empty authority ("file:///..."), a drive letter its colon.
std::string AsItIsUri(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string name = path;
#ifdef _WIN32
    for (char& c : name)
        if (c == '\\') c = '/';
#endif
    const bool drive = name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
    std::string uri = drive ? "file:///" : name.compare(0, 1, "/") == 0 ? "file://" : "file:";
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (std::isalnum(c) || std::strchr("-._~/", c) || (drive && i == 1)) uri += static_cast<char>(c);
        else uri += std::string("%") + kHex[c >> 4] + kHex[c & 15];
    }
    return uri + "?immutable=1";
}

// A file that may not be written, or that lies where no log beside it can be
// made, is only ever read as it is.
bool MayNotBeWritten(const std::string& path) {
    return files::LookAt(path).readOnly || files::FolderIsReadOnly(files::ParentFolder(path));
}

std::string FreshWorkspaceSql() {
    const std::string version = std::to_string(SqliteNodeStore::kFormatVersion);
    return std::string("BEGIN EXCLUSIVE;") + kSchema + "PRAGMA application_id = " +
           std::to_string(SqliteNodeStore::kApplicationId) + "; PRAGMA user_version = " + version +
           "; INSERT INTO meta VALUES('format', '" + kFormatName + "'), ('version', " + version + "); COMMIT;";
}

// Initialises an empty file as a fresh workspace, in one transaction, then
// switches it to write-ahead logging. "" when done.
std::string InitialiseFile(const std::string& file) {
    const std::string name = SqliteFileName(file), statements = FreshWorkspaceSql();
    sqlite3* opened = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &opened, SQLITE_OPEN_READWRITE, nullptr);
    Connection db(opened);
    if (rc != SQLITE_OK || sqlite3_exec(db.get(), statements.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db.get(), "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK)
        return std::string("cannot create the workspace (") + (db ? sqlite3_errmsg(db.get()) : "out of memory") + ")";
    return std::string();
}

// Makes a whole workspace in a file of its own beside path ("<path>.new"),
// then links it in under path: a kill at any moment leaves path either
// absent or whole. A file that appeared at path meanwhile is left alone.
std::string MakeFreshFile(const std::string& path) {
    const std::string temp = path + ".new";
    // Closed (and its lock let go) however the making ends.
    files::LockedFile file(temp);
    bool owned = false;
    std::string reason = SqliteNodeStore::MakeFreshFileAside(file, temp, path, owned);
    if (!owned) return reason;
    bool taken = false;
    if (reason.empty()) reason = files::LinkIn(temp, path, taken);
    if (taken) reason = "another program created the file meanwhile";
    for (const char* suffix : {"", "-journal", "-wal"}) files::RemoveFile(temp + suffix);
    if (reason.empty()) files::SyncFolder(files::ParentFolder(path));
    return reason;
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

}  // namespace

// One use of a cached statement: bound, stepped, then reset on scope exit.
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

SqliteNodeStore::SqliteNodeStore(sqlite3* db) : m_pDb(db) {}

SqliteNodeStore::~SqliteNodeStore() {
    // Closed before its opening checks were waited for, a file they did not
    // pass is not moved on by a checkpoint.
    // A peek may be open only while the store holds its lock.
    DropEarlyReading();
    if (m_pChecks && !m_pChecks->Passed()) KeepFileAsItIs();
    m_pChecks.reset();
    if (m_bInBatch) Exec("ROLLBACK");
    for (auto& entry : m_statements) sqlite3_finalize(entry.second);
    sqlite3_close(m_pDb);
    // A file left as it is keeps no empty log that only this look made.
    if (m_bKeepFile && !m_strNewWal.empty()) {
        const files::PathInfo wal = files::LookAt(m_strNewWal);
        if (wal.exists && wal.size == 0) files::RemoveFile(m_strNewWal);
    }
}

std::unique_ptr<SqliteNodeStore> SqliteNodeStore::Open(const std::string& path, std::string& error,
                                                       IndexCheck indexCheck, std::shared_ptr<StoreRows> rowsToRead) {
    bool exists = false;
    std::string reason = CheckPath(path, exists);
    // A new workspace is made whole under another name and then linked in,
    // so that a path never holds a half-made one; it is then opened like any.
    if (reason.empty() && !exists) reason = MakeFreshFile(path);
    if (!reason.empty()) {
        error = "cannot open the workspace \"" + path + "\": " + reason;
        return nullptr;
    }
    return OpenExisting(path, false, indexCheck, std::move(rowsToRead), error);
}

// The maker holds a lock on the file it makes while it works, so that one
// left by a killed maker is taken over and cleared by the next, and two
// makers of one path never share it. Only what a maker leaves is taken
// over: nothing, or an SQLite file.
std::string SqliteNodeStore::MakeFreshFileAside(files::LockedFile& file, const std::string& temp,
                                                const std::string& path, bool& owned) {
    owned = false;
    if (!file.OpenError().empty())
        return "cannot make a new file in the folder \"" + files::ParentFolder(path) + "\": " + file.OpenError();
    if (!file.TryLock()) return "another program is making a workspace there";
    long long size = 0;
    std::string reason;
    unsigned char header[100];
    if (!file.Size(size, reason) || (size != 0 && !ReadSqliteHeader(temp, header)))
        return "the file \"" + temp + "\" is in the way of making the workspace";
    owned = true;
    for (const char* suffix : {"-journal", "-wal"}) files::RemoveFile(temp + suffix);
    return file.Empty(reason) ? InitialiseFile(temp) : reason;
}

std::unique_ptr<SqliteNodeStore> SqliteNodeStore::Adopt(sqlite3* db) {
    std::unique_ptr<SqliteNodeStore> store(new SqliteNodeStore(db));
    if (db) store->WatchChanges();
    return store;
}

std::string SqliteNodeStore::FreshWorkspaceStatements() { return FreshWorkspaceSql(); }

std::unique_ptr<SqliteNodeStore> SqliteNodeStore::OpenToCheck(const std::string& path, std::string& error) {
    bool exists = false;
    std::string reason = CheckPath(path, exists, true);
    if (reason.empty() && !exists) reason = "there is no such file";
    if (!reason.empty()) {
        error = "cannot check the workspace \"" + path + "\": " + reason;
        return nullptr;
    }
    return OpenExisting(path, true, IndexCheck::WhenRowsAreRead, nullptr, error);
}

std::unique_ptr<SqliteNodeStore> SqliteNodeStore::OpenExisting(const std::string& path, bool toCheck,
                                                               IndexCheck indexCheck,
                                                               std::shared_ptr<StoreRows> rowsToRead, std::string& error) {
    const std::string prefix = std::string(toCheck ? "cannot check" : "cannot open") + " the workspace \"" + path + "\": ";
    bool exists = false;
    std::string reason = CheckPath(path, exists, toCheck);
    if (reason.empty() && !exists) reason = "another program removed the file meanwhile";
    if (!reason.empty()) {
        error = prefix + reason;
        return nullptr;
    }
    const files::PathInfo wal = files::LookAt(path + "-wal");
    const bool asItIs = toCheck && MayNotBeWritten(path);
    const std::string name = asItIs ? AsItIsUri(path) : SqliteFileName(path);
    // The store first, so that it owns the connection from its opening on.
    std::unique_ptr<SqliteNodeStore> store(new SqliteNodeStore(nullptr));
    if (!wal.exists && !asItIs) store->m_strNewWal = path + "-wal";
    store->m_strFileName = name;
    store->m_bAsItIs = asItIs;
    if (asItIs && wal.exists && wal.size > 0)
        store->m_strUnreadLog = "the write-ahead log \"" + path + "-wal\" beside it was not read (the file may not be"
                                " written, so it is read as it is): changes not yet moved into the file are left out";
    // One thread uses a store (the host's), so the connection takes no lock
    // of its own on each call.
    const int flags = asItIs ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI : SQLITE_OPEN_READWRITE;
    int rc = sqlite3_open_v2(name.c_str(), &store->m_pDb, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3* db = store->m_pDb;
    if (rc != SQLITE_OK) {
        error = prefix + (db ? sqlite3_errmsg(db) : "out of memory");
        return nullptr;
    }
    // Nothing another program left in the schema may call a function with
    // effects beyond its own result.
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    store->WatchChanges();
    // Until the file is accepted, closing must not checkpoint a foreign
    // write-ahead log into it; a file only checked is never accepted.
    store->KeepFileAsItIs();
    store->m_bOnlyChecked = toCheck;
    store->m_bIndexesUnchecked = indexCheck == IndexCheck::WhenRowsAreRead;
    if (store->m_bIndexesUnchecked && !toCheck) store->m_pRowsToRead = std::move(rowsToRead);
    reason = store->CheckWorkspace();
    if (!reason.empty()) {
        error = prefix + reason;
        return nullptr;
    }
    if (!toCheck) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        store->m_bKeepFile = false;
    }
    return store;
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

// Opens a read transaction under the exclusive lock (a file read as it is
// takes no lock) and looks at the file; nothing is written before the file
// has passed every check.
std::string SqliteNodeStore::CheckWorkspace() {
    if (!m_bAsItIs && sqlite3_db_readonly(m_pDb, "main") == 1) return "the file is read-only";
    if (!m_bAsItIs && !Exec("PRAGMA locking_mode=EXCLUSIVE")) return DescribeFailure(sqlite3_errcode(m_pDb));
    int rc = sqlite3_exec(m_pDb, m_bAsItIs ? "BEGIN" : "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        FailFromDb();
        return DescribeFailure(rc);
    }
    std::string reason = CheckMarkerAndContents();
    sqlite3_exec(m_pDb, "ROLLBACK", nullptr, nullptr, nullptr);
    if (!reason.empty() || m_bOnlyChecked) return reason;
    return Configure();
}

// A database with no tables at all is what a creation cut short leaves
// (files made before new workspaces were linked in whole); anything else
// without the marker belongs to another program.
std::string SqliteNodeStore::ForeignOrEmpty() {
    Query q(*this, "SELECT count(*) FROM sqlite_schema");
    if (q.Step() == SQLITE_ROW && q.Int(0) == 0)
        return "it is an empty SQLite database with no workspace in it, as a creation cut short leaves it;"
               " remove it to start afresh";
    return "it is an SQLite database of another program, not a workspace";
}

std::string SqliteNodeStore::CheckMarkerAndContents() {
    {
        Query q(*this, "PRAGMA application_id");
        int rc = q.Step();
        if (rc != SQLITE_ROW) return DescribeFailure(rc);
        if (q.Int(0) != kApplicationId) return ForeignOrEmpty();
    }
    {
        Query q(*this, "SELECT (SELECT value FROM meta WHERE key = 'format'),"
                       " (SELECT value FROM meta WHERE key = 'version')");
        int rc = q.Step();
        if (rc != SQLITE_ROW) return SchemaOr(DescribeFailure((rc & 0xff) == SQLITE_ERROR ? SQLITE_CORRUPT : rc));
        if (q.Bytes(0) != kFormatName) return "it is an SQLite database of another program, not a workspace";
        if (q.Int(1) > kFormatVersion)
            return "it was written by a newer version of this program (format " + std::to_string(q.Int(1)) + ")";
    }
    if (!m_bOnlyChecked) {
        const std::string foreign = ForeignObjectsRefusal();
        if (!foreign.empty()) return foreign;
    }
    // A check reports every problem of the file itself (FileProblems).
    // Opened to have its rows read, a file is checked beside that reading
    // where it can be (StartOpeningChecks); where it cannot, it is checked
    // whole here, since switching it to write-ahead logging writes to it.
    if (m_bIndexesUnchecked && !m_bOnlyChecked && !StartOpeningChecks()) m_bIndexesUnchecked = false;
    if (!m_bOnlyChecked && !m_pChecks) {
        // The full check compares every index with its table (a file whose
        // index disagrees would be read one way and written another).
        Query q(*this, "PRAGMA integrity_check(1)");
        int rc = q.Step();
        if (rc != SQLITE_ROW) return DescribeFailure(rc);
        if (q.Bytes(0) != "ok") return "the file is corrupt (" + OneLine(q.Bytes(0)) + ")";
    }
    Query q(*this, "SELECT parent FROM node WHERE id = 1");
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

// The checks need the file as it is: one in write-ahead-log mode, which
// switching to it would not change, and which the store holds exclusively
// from here on.
bool SqliteNodeStore::StartOpeningChecks() {
    {
        Query q(*this, "PRAGMA journal_mode");
        if (q.Step() != SQLITE_ROW || q.Bytes(0) != "wal") return false;
    }
    if (m_pRowsToRead) StartEarlyReading();
    auto checks = std::make_unique<OpeningChecks>();
    if (!checks->Start(m_strFileName)) {
        DropEarlyReading();
        return false;
    }
    m_pChecks = std::move(checks);
    return true;
}

void SqliteNodeStore::StartEarlyReading() {
    *m_pRowsToRead = StoreRows();
    m_pRowsToRead->top = kTopId;
    auto reading = std::make_unique<RowReading>(*m_pRowsToRead);
    if (reading->Start(m_strFileName)) m_pEarlyReading = std::move(reading);
}

void SqliteNodeStore::DropEarlyReading() {
    m_pEarlyReading.reset();
    m_pRowsToRead.reset();
}

bool SqliteNodeStore::TakeStartedChecks(StoreRows* rows, bool read) {
    const std::unique_ptr<OpeningChecks> checks = std::move(m_pChecks);
    const std::vector<std::string> problems = checks->Wait();
    if (problems.empty()) return read;
    KeepFileAsItIs();
    m_strCheckFailure = problems.front();
    if (!rows || !read) return Fail(m_strCheckFailure);
    rows->problems.insert(rows->problems.end(), problems.begin(), problems.end());
    return true;
}

bool SqliteNodeStore::MayChange() {
    DropEarlyReading();
    if (m_pReading) m_pReading->Join();
    if (m_pChecks && !TakeStartedChecks(nullptr, true)) return false;
    return m_strCheckFailure.empty() || Fail(m_strCheckFailure);
}

sqlite3* SqliteNodeStore::Connection() {
    DropEarlyReading();
    if (m_pReading) m_pReading->Join();
    if (m_pChecks) TakeStartedChecks(nullptr, true);
    return m_pDb;
}

// Write-ahead logging with a full sync on every commit: a commit that has
// returned survives a crash or a kill, and the file is never left half-written.
std::string SqliteNodeStore::Configure() {
    {
        Query q(*this, "PRAGMA journal_mode=WAL");
        int rc = q.Step();
        if (rc != SQLITE_ROW) return DescribeFailure(rc);
        if (q.Bytes(0) != "wal") return "cannot switch the file to write-ahead logging";
    }
    if (!Exec("PRAGMA synchronous=FULL")) return DescribeFailure(sqlite3_errcode(m_pDb));
    return std::string();
}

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

bool SqliteNodeStore::BeginChange() {
    Query q(*this, "SAVEPOINT change");
    return q.Done();
}

bool SqliteNodeStore::FinishChange(bool ok) {
    if (ok) {
        Query release(*this, "RELEASE change");
        return release.Done();
    }
    // The failure that got us here is the one worth reporting.
    std::string error = m_strError;
    { Query undo(*this, "ROLLBACK TO change"); undo.Done(); }
    { Query release(*this, "RELEASE change"); release.Done(); }
    NoteUndoneChanges();
    m_bRemovalTriggerReady = false;
    m_strError = error;
    return false;
}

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

void SqliteNodeStore::DropStaleNumberedNames() {
    if (!m_bNumberedStale) return;
    m_numbered.clear();
    m_bNumberedStale = false;
}

SqliteNodeStore::Stamp SqliteNodeStore::Now() const {
    Stamp now;
    now.changes = sqlite3_total_changes(m_pDb);
    now.undone = m_nUndoneChanges;
    return now;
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
    Query q(*this, "SELECT parent, name, url FROM node WHERE id = ?1");
    const int rc = q.Bind(1, node).Step();
    if (rc == SQLITE_ROW) Remember(node, q.Int(0), q.Bytes(1), q, 2);
    return rc;
}

void SqliteNodeStore::CheckBatchStillOpen() {
    if (!m_bInBatch || m_bBatchLost || !sqlite3_get_autocommit(m_pDb)) return;
    m_bBatchLost = true;
    m_strLostBecause = m_strError.empty() ? std::string(sqlite3_errmsg(m_pDb)) : m_strError;
    // What the batch's caller does until it ends goes into a transaction
    // that is never committed; should even that fail, every statement is
    // refused (Query::Step).
    sqlite3_exec(m_pDb, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
}

bool SqliteNodeStore::SuspendRemovalTrigger() {
    if (!MayChange()) return false;
    m_bRemovalTriggerReady = false;
    return Exec("DROP TRIGGER IF EXISTS temp.geo2d_node_removed");
}

// The trigger, made again whenever it may be missing: it is made inside the
// caller's batch, and a batch rolled back takes it away again, as does
// SuspendRemovalTrigger. A store that only reads has none.
bool SqliteNodeStore::PrepareSubtreeRemoval() {
    if (m_bRemovalTriggerReady) return true;
    if (!Exec(kRemovalTrigger)) return false;
    m_bRemovalTriggerReady = true;
    return true;
}

NodeId SqliteNodeStore::TopNode() { return kTopId; }

// The row last read answers for its node while nothing has changed since:
// a walk that finds a sub-node, then asks for its URL, its path and whether
// it exists, reads its row once.
bool SqliteNodeStore::Exists(NodeId node) {
    if (Knows(node)) return true;
    Query q(*this, "SELECT 1 FROM node WHERE id = ?1");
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
    Query q(*this, "SELECT id, url FROM node WHERE parent = ?1 AND name = ?2");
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
        Query bump(*this, "UPDATE node SET last_ord = last_ord + 1, sub_count = sub_count + 1"
                          " WHERE id = ?1 RETURNING last_ord");
        int rc = bump.Bind(1, parent).Step();
        if (rc == SQLITE_DONE) Fail("no such node");
        if (rc == SQLITE_ROW) {
            long long order = bump.Int(0);
            Query insert(*this, "INSERT INTO node(parent, ord, name, alias) VALUES(?1, ?2, ?3, x'')");
            if (insert.Bind(1, parent).Bind(2, order).Bind(3, name).Done()) id = sqlite3_last_insert_rowid(m_pDb);
        }
    }
    return FinishChange(id != kNoNode) ? id : kNoNode;
}

long long SqliteNodeStore::CountSubNodes(NodeId node) {
    Query q(*this, "SELECT sub_count FROM node WHERE id = ?1");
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
        ? "SELECT id, ord, name, url FROM node WHERE parent = ?1 AND ord > ?2 ORDER BY ord LIMIT 1"
        : "SELECT id, ord, name, url FROM node WHERE parent = ?1 AND ord > ?2 ORDER BY ord LIMIT 64";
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
        Query leaf(*this, "DELETE FROM node WHERE id = ?1 AND sub_count = 0");
        ok = leaf.Bind(1, node).Done();
    }
    if (ok && sqlite3_changes(m_pDb) == 0) {
        Query subtree(*this, kRemoveSubtree);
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
    Query q(*this, "SELECT alias FROM node WHERE id = ?1");
    int rc = q.Bind(1, node).Step();
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? Fail("no such node") : false;
    alias = q.Bytes(0);
    return true;
}

bool SqliteNodeStore::SetAlias(NodeId node, const std::string& alias) {
    if (!MayChange()) return false;
    OwnNodeWrite own(m_bOwnNodeWrite);
    Query q(*this, "UPDATE node SET alias = ?2 WHERE id = ?1");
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
    Query q(*this, "UPDATE node SET url = ?2 WHERE id = ?1");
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
    Query q(*this, "INSERT INTO value(node, name, value) VALUES(?1, ?2, ?3)"
                   " ON CONFLICT(node, name) DO UPDATE SET value = excluded.value");
    return q.Bind(1, node).Bind(2, key).Bind(3, value).Done();
}

bool SqliteNodeStore::GetValue(NodeId node, const std::string& key, std::string& value) {
    Query q(*this, "SELECT value FROM value WHERE node = ?1 AND name = ?2");
    int rc = q.Bind(1, node).Bind(2, key).Step();
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? Fail("no value of that name") : false;
    value = q.Bytes(0);
    return true;
}

bool SqliteNodeStore::RemoveValue(NodeId node, const std::string& key) {
    if (!MayChange()) return false;
    Query q(*this, "DELETE FROM value WHERE node = ?1 AND name = ?2");
    if (!q.Bind(1, node).Bind(2, key).Done()) return false;
    return sqlite3_changes(m_pDb) == 1 || Fail("no value of that name");
}

bool SqliteNodeStore::GetValueNames(NodeId node, std::vector<std::string>& names) {
    if (!Exists(node)) return Fail("no such node");
    Query q(*this, "SELECT name FROM value WHERE node = ?1 ORDER BY id");
    q.Bind(1, node);
    std::vector<std::string> found;
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW) found.push_back(q.Bytes(0));
    if (rc != SQLITE_DONE) return false;
    names.swap(found);
    return true;
}

bool SqliteNodeStore::BeginBatch() {
    if (m_bOnlyChecked) return Fail("the workspace is open only to be checked");
    if (m_bInBatch) return Fail("a batch is open already");
    if (!Exec("BEGIN IMMEDIATE")) return false;
    m_bInBatch = true;
    return true;
}

bool SqliteNodeStore::CommitBatch() {
    if (!m_bInBatch) return Fail("no batch is open");
    m_bInBatch = false;
    if (m_bBatchLost) {
        m_bBatchLost = false;
        if (!sqlite3_get_autocommit(m_pDb)) Exec("ROLLBACK");
        return Fail("the changes were rolled back after a failure (" + m_strLostBecause + ")");
    }
    if (Exec("COMMIT")) return true;
    // A commit that failed leaves nothing of the batch behind.
    std::string error = m_strError;
    if (!sqlite3_get_autocommit(m_pDb)) Exec("ROLLBACK");
    return Fail(error);
}

bool SqliteNodeStore::RollbackBatch() {
    if (!m_bInBatch) return Fail("no batch is open");
    m_bInBatch = false;
    const bool lost = m_bBatchLost;
    m_bBatchLost = false;
    return (lost && sqlite3_get_autocommit(m_pDb)) || Exec("ROLLBACK");
}

std::string SqliteNodeStore::LastError() const { return m_strError; }

bool SqliteNodeStore::ReadRows(StoreRows& rows, const RowProgress& progress) {
    DropEarlyReading();
    rows = StoreRows();
    rows.top = kTopId;
    // Both scans in one read transaction of their own unless the caller's
    // batch is open; it ends however the reading does (an allocation
    // failing in the middle throws).
    struct ReadTransaction {
        SqliteNodeStore& store;
        bool open;
        ~ReadTransaction() {
            if (open) store.Exec("ROLLBACK");
        }
    } transaction{*this, sqlite3_get_autocommit(m_pDb) != 0};
    if (transaction.open && !Exec("BEGIN")) return transaction.open = false;
    uint64_t valueHash = 0;
    bool ok = ReadNodeRows(rows) && ReadValueRows(rows, progress, rows.nodes.size(), valueHash);
    if (ok && m_pChecks) m_pChecks->GiveValueRows(rows.values.size(), valueHash);
    if (m_pChecks || !m_strCheckFailure.empty()) return TakeOpeningChecks(&rows, ok);
    if (ok && m_bIndexesUnchecked) CheckIndexes(rows);
    return ok;
}

// Beside its checks, a file is read on a peek of its own and a thread of
// its own, and the caller takes the rows as they come on its thread, here.
// Its changes wait for the reading (MayChange), since a peek needs a file
// that nobody writes; its other calls go on the store's own connection.
bool SqliteNodeStore::ReadRowsAsTheyCome(StoreRows& rows, const RowProgress& progress, RowArrival& arrival) {
    if (!m_pChecks) return ReadRows(rows, progress);
    std::unique_ptr<RowReading> started;
    if (m_pEarlyReading && &rows == m_pRowsToRead.get()) started = std::move(m_pEarlyReading);
    DropEarlyReading();
    if (!started) {
        rows = StoreRows();
        rows.top = kTopId;
        started = std::make_unique<RowReading>(rows);
        if (!started->Start(m_strFileName)) return ReadRows(rows, progress);
    }
    RowReading& reading = *started;
    struct Beside {
        RowReading*& reading;
        ~Beside() { reading = nullptr; }
    } beside{m_pReading = &reading};
    RowReading::News told;
    size_t progressTold = 0;
    while (!told.over) {
        const RowReading::News news = reading.WaitForNews(told);
        if (news.nodesRead && !told.nodesRead) arrival.NodesRead();
        if (news.valuesRead != told.valuesRead) arrival.ValuesRead(news.valuesRead);
        if (progress && news.valuesRead >= progressTold + kProgressEvery) {
            progressTold = news.valuesRead;
            const size_t room = std::max(news.valueRoom, news.valuesRead);
            progress(static_cast<size_t>(static_cast<double>(rows.nodes.size()) * news.valuesRead / room),
                     rows.nodes.size());
        }
        told = news;
    }
    std::string error;
    const bool read = reading.Finish(error);
    if (!read) Fail(error);
    else if (m_pChecks) m_pChecks->GiveValueRows(rows.values.size(), reading.ValueHash());
    return TakeOpeningChecks(&rows, read);
}

// The checks may have been waited for already, by a change asked for while
// the rows came: what they found is then the failure kept for every change.
bool SqliteNodeStore::TakeOpeningChecks(StoreRows* rows, bool read) {
    if (!m_pChecks) {
        if (m_strCheckFailure.empty()) return read;
        if (!rows || !read) return Fail(m_strCheckFailure);
        rows->problems.push_back(m_strCheckFailure);
        return true;
    }
    return TakeStartedChecks(rows, read);
}

// One unique index, the table it belongs to, and how its entries (key
// columns, then the rowid, handed to the scan's sink) are matched against a
// row.
template <typename Row>
struct IndexSpec {
    const char* name;
    const char* table;
    const char* sql;
    // The entry's key equals the row's (kinds and values).
    bool (*matches)(sqlite3_value** entry, const Row& row);
    // Two rows with one key.
    bool (*sameKey)(const Row& a, const Row& b);
};

// SQLITE_DONE when every row was taken, SQLITE_ROW when the sink stopped,
// else the failure (recorded as the store's error). See SqliteScan.h.
int SqliteNodeStore::Scan(const char* sql, ScanSink& sink) {
    if (RegisterScanFunction(m_pDb, m_scanFunction) != SQLITE_OK) {
        FailFromDb();
        return sqlite3_errcode(m_pDb);
    }
    Query q(*this, sql);
    RunningScan running(m_scanFunction, sink);
    return q.Step();
}

namespace {

// The rows read, as the keys an index is compared with (see SqliteScan.h).
template <typename Row, typename IdOf>
class RowKeys {
public:
    RowKeys(const IndexSpec<Row>& index, const std::vector<Row>& rows, IdOf idOf)
        : m_index(index), m_rows(rows), m_idOf(idOf) {}
    size_t Size() const { return m_rows.size(); }
    long long Id(size_t i) const { return m_idOf(m_rows[i]); }
    bool Sound(size_t i) const { return m_rows[i].sound; }
    bool Matches(sqlite3_value** entry, size_t i) const { return m_index.matches(entry, m_rows[i]); }
    bool SameKey(size_t i, size_t j) const { return m_index.sameKey(m_rows[i], m_rows[j]); }

private:
    const IndexSpec<Row>& m_index;
    const std::vector<Row>& m_rows;
    IdOf m_idOf;
};

const IndexSpec<NodeRow> kNodeIndexes[] = {
    {"node_by_name", "node",
     "SELECT 1 FROM node INDEXED BY node_by_name WHERE geo2d_take(parent, name, id)",
     [](sqlite3_value** e, const NodeRow& row) { return IsInteger(e[0], row.parent) && IsBytes(e[1], row.name); },
     [](const NodeRow& a, const NodeRow& b) { return a.parent == b.parent && a.name == b.name; }},
    {"node_by_order", "node",
     "SELECT 1 FROM node INDEXED BY node_by_order WHERE geo2d_take(parent, ord, id)",
     [](sqlite3_value** e, const NodeRow& row) { return IsInteger(e[0], row.parent) && IsInteger(e[1], row.order); },
     [](const NodeRow& a, const NodeRow& b) { return a.parent == b.parent && a.order == b.order; }},
};
const IndexSpec<ValueRow> kValueIndex = {
    "value_by_name", "value",
    "SELECT 1 FROM value INDEXED BY value_by_name WHERE geo2d_take(node, name, id)",
    [](sqlite3_value** e, const ValueRow& row) { return IsInteger(e[0], row.node) && IsBytes(e[1], row.name); },
    [](const ValueRow& a, const ValueRow& b) { return a.node == b.node && a.name == b.name; }};

}  // namespace

// Each index with the comparison of its entries as the sink of its scan.
template <typename Row, typename IdOf>
std::string SqliteNodeStore::CompareIndex(const IndexSpec<Row>& index, const std::vector<Row>& rows, IdOf idOf) {
    const RowKeys<Row, IdOf> keys(index, rows, idOf);
    IndexComparison<RowKeys<Row, IdOf>> comparison(index.name, index.table, keys, 2);
    const int rc = Scan(index.sql, comparison);
    return comparison.Problem(rc == SQLITE_ROW ? SQLITE_DONE : rc, sqlite3_errmsg(m_pDb));
}

void SqliteNodeStore::CheckIndexes(StoreRows& rows) {
    for (const auto& index : kNodeIndexes) {
        std::string problem = CompareIndex(index, rows.nodes, [](const NodeRow& row) { return row.id; });
        if (!problem.empty()) rows.problems.push_back(problem);
    }
    std::string problem = CompareIndex(kValueIndex, rows.values, [](const ValueRow& row) { return row.row; });
    if (!problem.empty()) rows.problems.push_back(problem);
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
    rows.nodes.reserve(RowsExpected("SELECT max(id) FROM node", "SELECT count(*) FROM node", kPlausibleNodes));
    NodeRowSink sink(rows);
    const int rc =
        Scan("SELECT 1 FROM node WHERE geo2d_take(id, parent, ord, name, alias, url, last_ord, sub_count)", sink);
    sink.RethrowAnyFailure();
    return rc == SQLITE_DONE;
}

bool SqliteNodeStore::ReadValueRows(StoreRows& rows, const RowProgress& progress, size_t nodes, uint64_t& hash) {
    const size_t total = RowsExpected("SELECT max(id) FROM value", "SELECT count(*) FROM value",
                                      std::max(kPlausibleNodes, kPlausibleValuesPerNode * nodes));
    rows.values.reserve(total);
    ValueRowSink sink(rows.values, rows.problems, progress, nodes, total);
    const int rc = Scan("SELECT 1 FROM value WHERE geo2d_take(id, node, name, value)", sink);
    sink.RethrowAnyFailure();
    hash = sink.Hash();
    return rc == SQLITE_DONE;
}

void SqliteNodeStore::KeepFileAsItIs() {
    sqlite3_db_config(m_pDb, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    m_bKeepFile = true;
}

std::vector<std::string> SqliteNodeStore::FileProblems(int limit) {
    std::vector<std::string> problems = ForeignSchemaObjects(m_pDb);
    const std::string sql = "PRAGMA integrity_check(" + std::to_string(limit) + ")";
    Statement statement = PrepareOnce(m_pDb, sql.c_str());
    if (!statement) {
        problems.push_back(std::string("the integrity check cannot run: ") + sqlite3_errmsg(m_pDb));
        return problems;
    }
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        std::string line = ColumnBytes(statement.get(), 0);
        if (line != "ok") problems.push_back("the integrity check: " + OneLine(line));
    }
    if (rc != SQLITE_DONE) problems.push_back(std::string("the integrity check failed: ") + sqlite3_errmsg(m_pDb));
    return problems;
}

}  // namespace geo2d::nodestore
