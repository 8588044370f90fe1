// The SQLite workspace store: opening (check, then lock, then accept or
// refuse without writing), the schema, and every node operation as a
// parameterised statement prepared once per store.
#include "platform/nodestore/SqliteNodeStore.h"

#include "platform/nodestore/SqliteStoreFiles.h"
#include "platform/nodestore/StoreRows.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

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
// count that stays is that of the removed node's parent, lowered once. The
// trigger acts only while Remove runs (geo2d_removing() is true then), so
// that no other change of the file, a change set applied back for one, is
// ever doubled by it.
constexpr char kRemoveSubtree[] =
    "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL SELECT node.id FROM node JOIN sub ON node.parent = sub.id)"
    " DELETE FROM node WHERE id IN (SELECT id FROM sub)";
constexpr char kRemovalTrigger[] =
    "CREATE TEMP TRIGGER IF NOT EXISTS geo2d_node_removed AFTER DELETE ON main.node WHEN geo2d_removing()"
    " BEGIN"
    " DELETE FROM value WHERE node = old.id;"
    " UPDATE node SET sub_count = sub_count - 1 WHERE id = old.parent;"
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

// Why an existing file can't be a workspace we may open, or "" when it may.
std::string CheckExistingFile(const std::string& path, const files::PathInfo& file) {
    if (!file.regularFile) return "it is not a regular file";
    if (file.size == 0)
        return "the file is empty, not a workspace (this program never leaves one; remove it to start afresh)";
    unsigned char header[100];
    if (!ReadSqliteHeader(path, header)) return "it is not a workspace file";
    std::string cut = CheckWholePages(header, file.size);
    if (!cut.empty()) return cut;
    // The permission bits are honoured even where the user could override
    // them (root): a file marked read-only is not written behind its back.
    if (file.readOnly) return "the file is read-only";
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
std::string CheckPath(const std::string& path, bool& exists) {
    exists = false;
    // SQLite would take an empty name for a temporary database of its own.
    if (path.empty()) return "no file name was given";
    const files::PathInfo file = files::LookAt(path);
    exists = file.exists;
    if (exists) return CheckExistingFile(path, file);
    if (!file.error.empty()) return file.error;
    const std::string folder = files::ParentFolder(path);
    if (!files::Exists(folder)) return "the folder \"" + folder + "\" does not exist";
    // As for files, the permission bits are honoured even for root.
    if (files::FolderIsReadOnly(folder))
        return "the folder \"" + folder + "\" is read-only: no new workspace can be made in it";
    return std::string();
}

// What a column holds, for a message about a row: its kind and, for the
// kinds that have one, its value (cut short).
std::string DescribeColumn(sqlite3_stmt* statement, int column) {
    const int type = sqlite3_column_type(statement, column);
    if (type == SQLITE_NULL) return "NULL";
    if (type == SQLITE_INTEGER) return "the whole number " + std::to_string(sqlite3_column_int64(statement, column));
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    std::string shown = text ? std::string(text, std::min(sqlite3_column_bytes(statement, column), 40)) : std::string();
    if (type == SQLITE_FLOAT) return "the real " + shown;
    return std::string(type == SQLITE_TEXT ? "the text " : "the bytes ") + QuoteBytes(shown);
}

// Checks that a column of a row holds the kind the store writes; describes
// the row in problems when it does not.
bool ColumnIs(sqlite3_stmt* statement, int column, int wanted, bool nullAllowed, const char* table, long long id,
              const char* name, std::vector<std::string>& problems) {
    const int type = sqlite3_column_type(statement, column);
    if (type == wanted || (nullAllowed && type == SQLITE_NULL)) return true;
    problems.push_back(std::string(table) + " row " + std::to_string(id) + ": its " + name + " is " + DescribeColumn(statement, column) + ", not " +
                       (wanted == SQLITE_INTEGER ? "a whole number" : "bytes"));
    return false;
}

struct ColumnKind {
    int column;
    int kind;
    bool nullAllowed;
    const char* name;
};

// The kinds the store writes, by the columns of its reading statements.
constexpr ColumnKind kNodeColumns[] = {{1, SQLITE_INTEGER, false, "parent"},     {2, SQLITE_INTEGER, false, "order"},
                                       {3, SQLITE_BLOB, false, "name"},          {4, SQLITE_BLOB, false, "alias"},
                                       {5, SQLITE_BLOB, true, "URL"},            {6, SQLITE_INTEGER, false, "last order"},
                                       {7, SQLITE_INTEGER, false, "count of sub-nodes"}};
constexpr ColumnKind kValueColumns[] = {
    {1, SQLITE_INTEGER, false, "node"}, {2, SQLITE_BLOB, false, "name"}, {3, SQLITE_BLOB, false, "value"}};

// Every column checked, each wrong one described.
template <size_t N>
bool ColumnsAre(sqlite3_stmt* statement, const ColumnKind (&columns)[N], const char* table, long long id,
                std::vector<std::string>& problems) {
    bool all = true;
    for (const ColumnKind& c : columns)
        all = ColumnIs(statement, c.column, c.kind, c.nullAllowed, table, id, c.name, problems) && all;
    return all;
}

std::string ColumnBytes(sqlite3_stmt* statement, int column) {
    const void* data = sqlite3_column_blob(statement, column);
    return data ? std::string(static_cast<const char*>(data), static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                : std::string();
}

// A path that looks like a URI is still a plain file name.
std::string SqliteFileName(const std::string& path) { return path.compare(0, 5, "file:") == 0 ? "./" + path : path; }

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
// absent or whole. The maker holds a lock on "<path>.new" while it works, so
// that one left by a killed maker is taken over and cleared by the next,
// and two makers of one path never share it. A file that appeared at path
// meanwhile is left alone.
std::string MakeFreshFile(const std::string& path) {
    const std::string temp = path + ".new";
    // Closed (and its lock let go) however the making ends.
    files::LockedFile file(temp);
    if (!file.OpenError().empty())
        return "cannot make a new file in the folder \"" + files::ParentFolder(path) + "\": " + file.OpenError();
    if (!file.TryLock()) return "another program is making a workspace there";
    // Only what a maker leaves is taken over: nothing, or an SQLite file.
    long long size = 0;
    std::string reason;
    unsigned char header[100];
    if (!file.Size(size, reason) || (size != 0 && !ReadSqliteHeader(temp, header)))
        return "the file \"" + temp + "\" is in the way of making the workspace";
    for (const char* suffix : {"-journal", "-wal"}) files::RemoveFile(temp + suffix);
    if (file.Empty(reason)) reason = InitialiseFile(temp);
    bool taken = false;
    if (reason.empty()) reason = files::LinkIn(temp, path, taken);
    if (taken) reason = "another program created the file meanwhile";
    for (const char* suffix : {"", "-journal", "-wal"}) files::RemoveFile(temp + suffix);
    if (reason.empty()) files::SyncFolder(files::ParentFolder(path));
    return reason;
}

// How often a long read tells how far it has come.
constexpr size_t kProgressEvery = 1 << 14;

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
        int rc = sqlite3_step(m_pStmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) m_store.FailFromDb();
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
    return std::unique_ptr<SqliteNodeStore>(new SqliteNodeStore(db));
}

std::string SqliteNodeStore::FreshWorkspaceStatements() { return FreshWorkspaceSql(); }

std::unique_ptr<SqliteNodeStore> SqliteNodeStore::OpenToCheck(const std::string& path, std::string& error) {
    bool exists = false;
    std::string reason = CheckPath(path, exists);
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
    std::string reason = CheckPath(path, exists);
    if (reason.empty() && !exists) reason = "another program removed the file meanwhile";
    if (!reason.empty()) {
        error = prefix + reason;
        return nullptr;
    }
    const bool hadWal = files::Exists(path + "-wal");
    const std::string name = SqliteFileName(path);
    // The store first, so that it owns the connection from its opening on.
    std::unique_ptr<SqliteNodeStore> store(new SqliteNodeStore(nullptr));
    if (!hadWal) store->m_strNewWal = path + "-wal";
    // One thread uses a store (the host's), so the connection takes no lock
    // of its own on each call.
    int rc = sqlite3_open_v2(name.c_str(), &store->m_pDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3* db = store->m_pDb;
    if (rc != SQLITE_OK) {
        error = prefix + (db ? sqlite3_errmsg(db) : "out of memory");
        return nullptr;
    }
    // Until the file is accepted, closing must not checkpoint a foreign
    // write-ahead log into it; a file only checked is never accepted.
    store->KeepFileAsItIs();
    store->m_bOnlyChecked = toCheck;
    store->m_bIndexesUnchecked = indexCheck == IndexCheck::WhenRowsAreRead;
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

// Opens a read transaction under the exclusive lock and looks at the file;
// nothing is written before the file has passed every check.
std::string SqliteNodeStore::CheckWorkspace() {
    if (sqlite3_db_readonly(m_pDb, "main") == 1) return "the file is read-only";
    if (!Exec("PRAGMA locking_mode=EXCLUSIVE")) return DescribeFailure(sqlite3_errcode(m_pDb));
    int rc = sqlite3_exec(m_pDb, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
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
        if (rc != SQLITE_ROW) return DescribeFailure((rc & 0xff) == SQLITE_ERROR ? SQLITE_CORRUPT : rc);
        if (q.Bytes(0) != kFormatName) return "it is an SQLite database of another program, not a workspace";
        if (q.Int(1) > kFormatVersion)
            return "it was written by a newer version of this program (format " + std::to_string(q.Int(1)) + ")";
    }
    // A check reports every problem of the file itself (FileProblems).
    if (!m_bOnlyChecked) {
        // The full check compares every index with its table (a file whose
        // index disagrees would be read one way and written another),
        // unless ReadRows is to do that.
        Query q(*this, m_bIndexesUnchecked ? "PRAGMA quick_check(1)" : "PRAGMA integrity_check(1)");
        int rc = q.Step();
        if (rc != SQLITE_ROW) return DescribeFailure(rc);
        if (q.Bytes(0) != "ok") return "the file is corrupt (" + OneLine(q.Bytes(0)) + ")";
    }
    Query q(*this, "SELECT parent FROM node WHERE id = 1");
    int rc = q.Step();
    if (rc == SQLITE_DONE || (rc == SQLITE_ROW && q.Int(0) != 0)) return "the file is corrupt (no top node)";
    return rc == SQLITE_ROW ? std::string() : DescribeFailure(rc);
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
    m_strError = error;
    return false;
}

// The switch, registered on the first removal, and the trigger, made again
// whenever it is missing: it is made inside the caller's batch, and a batch
// rolled back takes it away again. A store that only reads has neither.
bool SqliteNodeStore::PrepareSubtreeRemoval() {
    if (!m_bRemovalSwitch) {
        auto removing = [](sqlite3_context* context, int, sqlite3_value**) {
            auto* store = static_cast<SqliteNodeStore*>(sqlite3_user_data(context));
            sqlite3_result_int(context, store->m_bRemoving ? 1 : 0);
        };
        if (sqlite3_create_function_v2(m_pDb, "geo2d_removing", 0, SQLITE_UTF8, this, removing, nullptr, nullptr,
                                       nullptr) != SQLITE_OK)
            return FailFromDb();
        m_bRemovalSwitch = true;
    }
    Query trigger(*this, "SELECT 1 FROM temp.sqlite_master WHERE type = 'trigger' AND name = 'geo2d_node_removed'");
    const int rc = trigger.Step();
    if (rc == SQLITE_ROW) return true;
    return rc == SQLITE_DONE && Exec(kRemovalTrigger);
}

NodeId SqliteNodeStore::TopNode() { return kTopId; }

bool SqliteNodeStore::Exists(NodeId node) {
    Query q(*this, "SELECT 1 FROM node WHERE id = ?1");
    return q.Bind(1, node).Step() == SQLITE_ROW;
}

bool SqliteNodeStore::GetParentAndName(NodeId node, NodeId& parent, std::string& name) {
    Query q(*this, "SELECT parent, name FROM node WHERE id = ?1");
    int rc = q.Bind(1, node).Step();
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? Fail("no such node") : false;
    parent = q.Int(0);
    name = q.Bytes(1);
    return true;
}

NodeId SqliteNodeStore::FindSubNode(NodeId parent, const std::string& name) {
    Query q(*this, "SELECT id FROM node WHERE parent = ?1 AND name = ?2");
    return q.Bind(1, parent).Bind(2, name).Step() == SQLITE_ROW ? q.Int(0) : kNoNode;
}

NodeId SqliteNodeStore::CreateSubNode(NodeId parent, const std::string& name) {
    if (!IsValidNodeName(name)) {
        Fail("a node name must not be empty or contain '/'");
        return kNoNode;
    }
    if (FindSubNode(parent, name) != kNoNode) {
        Fail("a sub-node of that name exists already");
        return kNoNode;
    }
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

Step SqliteNodeStore::NextSubNode(NodeId parent, long long after, SubNodeEntry& entry) {
    Query q(*this, "SELECT id, ord, name FROM node WHERE parent = ?1 AND ord > ?2 ORDER BY ord LIMIT 1");
    int rc = q.Bind(1, parent).Bind(2, after).Step();
    if (rc == SQLITE_ROW) {
        entry.id = q.Int(0);
        entry.order = q.Int(1);
        entry.name = q.Bytes(2);
        return Step::Found;
    }
    if (rc != SQLITE_DONE) return Step::Failed;
    if (Exists(parent)) return Step::End;
    Fail("no such node");
    return Step::Failed;
}

bool SqliteNodeStore::Remove(NodeId node) {
    if (node == kTopId) return Fail("the top node cannot be removed");
    if (!PrepareSubtreeRemoval()) return false;
    // The switch is off again however the statements end, an exception
    // included.
    struct Switch {
        bool& on;
        explicit Switch(bool& flag) : on(flag) { on = true; }
        Switch(const Switch&) = delete;
        Switch& operator=(const Switch&) = delete;
        ~Switch() { on = false; }
    } removing(m_bRemoving);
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
    return ok;
}

bool SqliteNodeStore::GetAlias(NodeId node, std::string& alias) {
    Query q(*this, "SELECT alias FROM node WHERE id = ?1");
    int rc = q.Bind(1, node).Step();
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? Fail("no such node") : false;
    alias = q.Bytes(0);
    return true;
}

bool SqliteNodeStore::SetAlias(NodeId node, const std::string& alias) {
    Query q(*this, "UPDATE node SET alias = ?2 WHERE id = ?1");
    if (!q.Bind(1, node).Bind(2, alias).Done()) return false;
    return sqlite3_changes(m_pDb) == 1 || Fail("no such node");
}

bool SqliteNodeStore::GetOwnUrl(NodeId node, bool& hasOwn, std::string& url) {
    Query q(*this, "SELECT url FROM node WHERE id = ?1");
    int rc = q.Bind(1, node).Step();
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? Fail("no such node") : false;
    hasOwn = !q.IsNull(0);
    url = q.Bytes(0);
    return true;
}

bool SqliteNodeStore::SetOwnUrl(NodeId node, bool clear, const std::string& url) {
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
    if (Exec("COMMIT")) return true;
    // A commit that failed leaves nothing of the batch behind.
    std::string error = m_strError;
    if (!sqlite3_get_autocommit(m_pDb)) Exec("ROLLBACK");
    return Fail(error);
}

bool SqliteNodeStore::RollbackBatch() {
    if (!m_bInBatch) return Fail("no batch is open");
    m_bInBatch = false;
    return Exec("ROLLBACK");
}

std::string SqliteNodeStore::LastError() const { return m_strError; }

bool SqliteNodeStore::ReadRows(StoreRows& rows, const RowProgress& progress) {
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
    bool ok = ReadNodeRows(rows) && ReadValueRows(rows, progress, rows.nodes.size());
    if (ok && m_bIndexesUnchecked) CheckIndexes(rows);
    return ok;
}

namespace {

// One unique index, the table it belongs to, and how its entries (key
// columns, then the rowid) are read and matched against a row.
template <typename Row>
struct IndexSpec {
    const char* name;
    const char* table;
    const char* sql;
    // The entry's key equals the row's (kinds and values).
    bool (*matches)(sqlite3_stmt* entry, const Row& row);
    // Two rows with one key.
    bool (*sameKey)(const Row& a, const Row& b);
};

bool IsInteger(sqlite3_stmt* entry, int column, long long value) {
    return sqlite3_column_type(entry, column) == SQLITE_INTEGER && sqlite3_column_int64(entry, column) == value;
}

bool IsBytes(sqlite3_stmt* entry, int column, const std::string& value) {
    if (sqlite3_column_type(entry, column) != SQLITE_BLOB) return false;
    const void* data = sqlite3_column_blob(entry, column);
    const size_t size = static_cast<size_t>(sqlite3_column_bytes(entry, column));
    return size == value.size() && (size == 0 || std::memcmp(data, value.data(), size) == 0);
}

// Where each id sits among rows sorted by id; ids are dense enough (never
// reused, few removed) for a table of positions.
template <typename Row, typename IdOf>
std::vector<uint32_t> PositionsById(const std::vector<Row>& rows, IdOf idOf) {
    const long long highest = rows.empty() ? 0 : idOf(rows.back());
    std::vector<uint32_t> positions(static_cast<size_t>(std::max(0LL, highest)) + 1, UINT32_MAX);
    for (size_t i = 0; i < rows.size(); ++i)
        if (idOf(rows[i]) >= 0) positions[static_cast<size_t>(idOf(rows[i]))] = static_cast<uint32_t>(i);
    return positions;
}

// Entry by entry in index order: each entry has the key of its own row,
// every row has one entry, and no two entries share a key (consecutive in
// the index when they do). "" when they agree.
template <typename Row, typename IdOf>
std::string CompareIndex(sqlite3* db, const IndexSpec<Row>& index, const std::vector<Row>& rows, IdOf idOf) {
    const std::string disagrees = std::string("the file is corrupt (the index ") + index.name +
                                  " disagrees with the table " + index.table;
    Statement statement = PrepareOnce(db, index.sql);
    if (!statement) return disagrees + ": " + sqlite3_errmsg(db) + ")";
    sqlite3_stmt* entry = statement.get();
    const std::vector<uint32_t> positions = PositionsById(rows, idOf);
    std::vector<char> seen(rows.size(), 0);
    const Row* previous = nullptr;
    std::string problem;
    size_t entries = 0;
    int rc = SQLITE_DONE;
    while (problem.empty() && (rc = sqlite3_step(entry)) == SQLITE_ROW) {
        const long long id = sqlite3_column_int64(entry, 2);
        const uint32_t at = id >= 0 && static_cast<size_t>(id) < positions.size() ? positions[static_cast<size_t>(id)]
                                                                                  : UINT32_MAX;
        const Row* row = at == UINT32_MAX ? nullptr : &rows[at];
        if (!row || seen[at] || (row->sound && !index.matches(entry, *row)))
            problem = disagrees + " at row " + std::to_string(id) + ")";
        else if (previous && previous->sound && row->sound && index.sameKey(*previous, *row))
            problem = disagrees + ": one key twice, at row " + std::to_string(id) + ")";
        else seen[at] = 1;
        previous = row;
        ++entries;
    }
    if (problem.empty() && rc != SQLITE_DONE) problem = disagrees + ": " + sqlite3_errmsg(db) + ")";
    if (problem.empty() && entries != rows.size())
        problem = disagrees + ": " + std::to_string(entries) + " entries for " + std::to_string(rows.size()) + " rows)";
    return problem;
}

const IndexSpec<NodeRow> kNodeIndexes[] = {
    {"node_by_name", "node", "SELECT parent, name, id FROM node INDEXED BY node_by_name",
     [](sqlite3_stmt* e, const NodeRow& row) { return IsInteger(e, 0, row.parent) && IsBytes(e, 1, row.name); },
     [](const NodeRow& a, const NodeRow& b) { return a.parent == b.parent && a.name == b.name; }},
    {"node_by_order", "node", "SELECT parent, ord, id FROM node INDEXED BY node_by_order",
     [](sqlite3_stmt* e, const NodeRow& row) { return IsInteger(e, 0, row.parent) && IsInteger(e, 1, row.order); },
     [](const NodeRow& a, const NodeRow& b) { return a.parent == b.parent && a.order == b.order; }},
};
const IndexSpec<ValueRow> kValueIndex = {
    "value_by_name", "value", "SELECT node, name, id FROM value INDEXED BY value_by_name",
    [](sqlite3_stmt* e, const ValueRow& row) { return IsInteger(e, 0, row.node) && IsBytes(e, 1, row.name); },
    [](const ValueRow& a, const ValueRow& b) { return a.node == b.node && a.name == b.name; }};

}  // namespace

void SqliteNodeStore::CheckIndexes(StoreRows& rows) {
    for (const auto& index : kNodeIndexes) {
        std::string problem = CompareIndex(m_pDb, index, rows.nodes, [](const NodeRow& row) { return row.id; });
        if (!problem.empty()) rows.problems.push_back(problem);
    }
    std::string problem = CompareIndex(m_pDb, kValueIndex, rows.values, [](const ValueRow& row) { return row.row; });
    if (!problem.empty()) rows.problems.push_back(problem);
}

// The highest id of a table (ids are never reused, and few rows are
// removed): room for that many rows is made before reading.
size_t SqliteNodeStore::HighestId(const char* sql) {
    Query highest(*this, sql);
    return highest.Step() == SQLITE_ROW ? static_cast<size_t>(std::max(0LL, highest.Int(0))) : 0;
}

bool SqliteNodeStore::ReadNodeRows(StoreRows& rows) {
    rows.nodes.reserve(HighestId("SELECT max(id) FROM node"));
    Query q(*this, "SELECT id, parent, ord, name, alias, url, last_ord, sub_count FROM node");
    sqlite3_stmt* statement = q.Statement();
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW) {
        NodeRow row;
        row.id = q.Int(0);
        row.sound = ColumnsAre(statement, kNodeColumns, "node", row.id, rows.problems);
        row.parent = q.Int(1);
        row.order = q.Int(2);
        row.name = ColumnBytes(statement, 3);
        row.alias = ColumnBytes(statement, 4);
        row.hasUrl = !q.IsNull(5);
        row.url = ColumnBytes(statement, 5);
        row.lastOrder = q.Int(6);
        row.subCount = q.Int(7);
        rows.nodes.push_back(std::move(row));
    }
    return rc == SQLITE_DONE;
}

// Progress is told in nodes: the value rows are most of the reading.
bool SqliteNodeStore::ReadValueRows(StoreRows& rows, const RowProgress& progress, size_t nodes) {
    const size_t total = HighestId("SELECT max(id) FROM value");
    rows.values.reserve(total);
    Query q(*this, "SELECT id, node, name, value FROM value");
    sqlite3_stmt* statement = q.Statement();
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW) {
        ValueRow value;
        value.row = q.Int(0);
        value.sound = ColumnsAre(statement, kValueColumns, "value", value.row, rows.problems);
        value.node = q.Int(1);
        value.name = ColumnBytes(statement, 2);
        value.value = ColumnBytes(statement, 3);
        rows.values.push_back(std::move(value));
        if (progress && total > 0 && rows.values.size() % kProgressEvery == 0)
            progress(static_cast<size_t>(static_cast<double>(nodes) * rows.values.size() / total), nodes);
    }
    return rc == SQLITE_DONE;
}

void SqliteNodeStore::KeepFileAsItIs() {
    sqlite3_db_config(m_pDb, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    m_bKeepFile = true;
}

std::vector<std::string> SqliteNodeStore::FileProblems(int limit) {
    std::vector<std::string> problems;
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
