// The change log of an SQLite workspace store: capture with the session
// extension, the history table, and applying changesets back; see
// SqliteChangeLog.h.
#define SQLITE_ENABLE_SESSION 1
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include "platform/nodestore/SqliteChangeLog.h"

#include <sqlite3.h>
#define XXH_INLINE_ALL
#include <xxhash.h>

#include <climits>
#include <cstring>
#include <set>
#include <unordered_map>

#include "platform/nodestore/NodeStore.h"
#include "platform/nodestore/SqliteNodeStore.h"

namespace geo2d::nodestore {

namespace {

// The tables a command changes; meta and the history itself are not part of
// what is undone.
const char* const kCapturedTables[] = {"node", "value"};
// Their columns (SqliteNodeStore.cpp), the first of each its primary key.
constexpr long long kNodeColumns = 8;
constexpr long long kValueColumns = 4;

// The small columns first: a row's changeset is long and reading a column
// stored after it would walk its overflow pages. upto is the sum of bytes
// of this row and every older one, so that the size of the newest rows is
// a difference of two values, not a scan.
constexpr char kCreateTable[] =
    "CREATE TABLE IF NOT EXISTS undo_history("
    " number INTEGER PRIMARY KEY,"
    " undone INTEGER NOT NULL DEFAULT 0,"
    " bytes INTEGER NOT NULL,"
    " upto INTEGER NOT NULL,"
    " label BLOB NOT NULL,"
    " changes BLOB NOT NULL, checksum INTEGER)";

// A file whose history was kept before rows had checksums gets the column
// as a fresh table has it; its older rows keep none (HistoryRow::checked).
constexpr char kAddChecksum[] = "ALTER TABLE undo_history ADD COLUMN checksum INTEGER";

// The undone rows are the newest ones: found from the end, they cost what
// they number.
constexpr char kDropRedoTail[] =
    "DELETE FROM undo_history WHERE number >"
    " COALESCE((SELECT number FROM undo_history WHERE undone = 0 ORDER BY number DESC LIMIT 1), 0)";

constexpr char kAppend[] =
    "INSERT INTO undo_history(number, bytes, upto, label, changes, checksum) VALUES(?4, ?1,"
    " ?1 + COALESCE((SELECT upto FROM undo_history ORDER BY number DESC LIMIT 1), 0), ?2, ?3, ?5)";

// The number the next row takes: numbers are contiguous and never reused
// while rows remain, and the checksum covers the number.
constexpr char kNextNumber[] = "SELECT COALESCE(MAX(number), 0) + 1 FROM undo_history";

// Numbers are contiguous (rows go only from either end), so the newest ?1
// rows are those above max - ?1; of them the oldest kept is the first
// whose newer rows, itself included, hold at most ?2 bytes. The newest row
// always stays.
constexpr char kTrim[] =
    "WITH newest(number, upto) AS (SELECT number, upto FROM undo_history ORDER BY number DESC LIMIT 1)"
    " DELETE FROM undo_history WHERE number < COALESCE("
    "  (SELECT h.number FROM undo_history h, newest"
    "   WHERE h.number > newest.number - ?1 AND h.upto - h.bytes >= newest.upto - ?2 ORDER BY h.number LIMIT 1),"
    "  (SELECT number FROM newest))";

// One prepared statement, finalized on scope exit.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { m_nRc = sqlite3_prepare_v2(db, sql, -1, &m_pStmt, nullptr); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(m_pStmt); }

    Statement& Bind(int index, long long number) {
        if (m_nRc == SQLITE_OK) m_nRc = sqlite3_bind_int64(m_pStmt, index, number);
        return *this;
    }
    Statement& Bind(int index, const std::string& bytes) {
        if (m_nRc != SQLITE_OK) return *this;
        m_nRc = bytes.size() > static_cast<size_t>(INT_MAX)
                    ? SQLITE_TOOBIG
                    : sqlite3_bind_blob(m_pStmt, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or the error.
    int Step() { return m_nRc == SQLITE_OK ? sqlite3_step(m_pStmt) : m_nRc; }
    long long Int(int column) const { return sqlite3_column_int64(m_pStmt, column); }
    int Type(int column) const { return sqlite3_column_type(m_pStmt, column); }
    std::string Bytes(int column) const {
        const void* data = sqlite3_column_blob(m_pStmt, column);
        int size = sqlite3_column_bytes(m_pStmt, column);
        return data ? std::string(static_cast<const char*>(data), static_cast<size_t>(size)) : std::string();
    }

private:
    sqlite3_stmt* m_pStmt = nullptr;
    int m_nRc;
};

void HashNumber(XXH3_state_t* state, unsigned long long number) {
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(number >> (8 * i));
    XXH3_64bits_update(state, bytes, sizeof bytes);
}

// The changeset format read byte by byte, before SQLite's iterator sees it:
// that iterator can spin on some cut or spliced changesets, so one that is
// not whole is never handed to it. A changeset is tables, each a header
// ('T', the number of columns, one primary-key flag per column, the name
// and a NUL) and then changes (the operation, the indirect flag, and the old
// record, the new one, or both for an update, each a value per column).
class ChangesetReader {
public:
    // ourTables: only the captured tables, each of the shape the store
    // makes it; else any table whose header is whole.
    ChangesetReader(const std::string& bytes, bool ourTables) : m_bytes(bytes), m_bOurTables(ourTables) {}

    bool WellFormed() {
        long long columns = -1;
        while (m_at < m_bytes.size()) {
            const unsigned char op = Byte();
            if (op == 'T') {
                if (!Varint(columns) || !OurTable(columns)) return false;
                continue;
            }
            const int records = op == SQLITE_UPDATE ? 2 : op == SQLITE_INSERT || op == SQLITE_DELETE ? 1 : 0;
            if (records == 0 || columns < 1 || !Skip(1)) return false;
            for (long long i = 0; i < records * columns; ++i)
                if (!Value()) return false;
        }
        return m_bOk;
    }

private:
    unsigned char Byte() {
        if (m_at < m_bytes.size()) return static_cast<unsigned char>(m_bytes[m_at++]);
        m_bOk = false;
        return 0;
    }
    bool Skip(size_t count) {
        if (count > m_bytes.size() - m_at) return m_bOk = false;
        m_at += count;
        return true;
    }
    bool Varint(long long& value) {
        value = 0;
        for (int i = 0; i < 9; ++i) {
            const unsigned char byte = Byte();
            if (!m_bOk) return false;
            if (i == 8) return (value = (value << 8) | byte) >= 0;
            value = (value << 7) | (byte & 0x7f);
            if (!(byte & 0x80)) return true;
        }
        return false;
    }
    // A whole table header; with m_bOurTables, of one of the captured
    // tables as the store makes them: a changeset of another shape would be
    // skipped by SQLite's apply without a word, and the undo taken for done
    // with nothing changed.
    bool OurTable(long long columns) {
        const std::string flags = m_bytes.substr(m_at, columns >= 1 && columns <= 64 ? static_cast<size_t>(columns) : 0);
        if (flags.empty() || !Skip(flags.size())) return m_bOk = false;
        const size_t end = m_bytes.find('\0', m_at);
        if (end == std::string::npos) return m_bOk = false;
        const std::string name = m_bytes.substr(m_at, end - m_at);
        m_at = end + 1;
        if (!m_bOurTables) return !name.empty();
        const long long expected = name == "node" ? kNodeColumns : name == "value" ? kValueColumns : 0;
        return columns == expected && flags == std::string(1, '\1') + std::string(flags.size() - 1, '\0');
    }
    bool Value() {
        const unsigned char type = Byte();
        long long size = 0;
        switch (type) {
        case 0: case SQLITE_NULL: return m_bOk;
        case SQLITE_INTEGER: case SQLITE_FLOAT: return Skip(8);
        case SQLITE_TEXT: case SQLITE_BLOB: return Varint(size) && size <= INT_MAX && Skip(static_cast<size_t>(size));
        default: return false;
        }
    }

    const std::string& m_bytes;
    const bool m_bOurTables;
    size_t m_at = 0;
    bool m_bOk = true;
};

// Whole, whatever tables it reaches: what SQLite's iterator may be given.
bool WellFormed(const std::string& changeset) { return ChangesetReader(changeset, false).WellFormed(); }

bool IsCapturedTable(const char* table) {
    for (const char* captured : kCapturedTables)
        if (table && std::strcmp(table, captured) == 0) return true;
    return false;
}

// A changeset read back from the file applies to the captured tables only,
// whatever it holds.
int OnlyCapturedTables(void*, const char* table) { return IsCapturedTable(table) ? 1 : 0; }

// Any row that is not as the changeset expects makes the whole apply stop
// and roll back: an undo is taken whole or not at all.
int RefuseConflict(void* context, int, sqlite3_changeset_iter*) {
    ++*static_cast<int*>(context);
    return SQLITE_CHANGESET_ABORT;
}

bool Int64Of(sqlite3_value* value, long long& out) {
    if (!value || sqlite3_value_type(value) != SQLITE_INTEGER) return false;
    out = sqlite3_value_int64(value);
    return true;
}

// What changesets say of the rows they touch: node rows by id, value rows
// by id with their node where the change names it.
struct TouchedRows {
    std::set<NodeId> nodes;
    std::unordered_map<long long, NodeId> valueNodes;
    std::vector<long long> updatedValues;
};

void NoteChange(sqlite3_changeset_iter* it, const char* table, int op, TouchedRows& touched) {
    auto read = op == SQLITE_INSERT ? sqlite3changeset_new : sqlite3changeset_old;
    sqlite3_value* key = nullptr;
    sqlite3_value* owner = nullptr;
    long long id = 0, node = 0;
    read(it, 0, &key);
    if (!Int64Of(key, id)) return;
    if (std::strcmp(table, "node") == 0) {
        touched.nodes.insert(id);
    } else if (op == SQLITE_UPDATE) {
        touched.updatedValues.push_back(id);
    } else if (read(it, 1, &owner) == SQLITE_OK && Int64Of(owner, node)) {
        touched.valueNodes[id] = node;
        touched.nodes.insert(node);
    }
}

// SQLITE_OK, or why the changeset cannot be read; one that reaches another
// table than the captured ones counts as corrupt.
int ReadTouchedRows(const std::string& changeset, TouchedRows& touched, size_t* changes = nullptr) {
    sqlite3_changeset_iter* raw = nullptr;
    int rc = sqlite3changeset_start(&raw, static_cast<int>(changeset.size()), const_cast<char*>(changeset.data()));
    std::unique_ptr<sqlite3_changeset_iter, decltype(&sqlite3changeset_finalize)> it(raw, &sqlite3changeset_finalize);
    while (rc == SQLITE_OK && sqlite3changeset_next(it.get()) == SQLITE_ROW) {
        const char* table = nullptr;
        int columns = 0, op = 0, indirect = 0;
        sqlite3changeset_op(it.get(), &table, &columns, &op, &indirect);
        if (!IsCapturedTable(table)) return SQLITE_CORRUPT;
        NoteChange(it.get(), table, op, touched);
        if (changes) ++*changes;
    }
    if (rc != SQLITE_OK) return rc;
    return sqlite3changeset_finalize(it.release());
}

}  // namespace

std::unique_ptr<SqliteChangeLog> SqliteChangeLog::ForStore(const std::string& name) {
    auto* store = dynamic_cast<SqliteNodeStore*>(FindStore(name));
    if (!store) return nullptr;
    return std::unique_ptr<SqliteChangeLog>(new SqliteChangeLog(*store));
}

std::unique_ptr<SqliteChangeLog> SqliteChangeLog::Of(SqliteNodeStore& store) {
    return std::unique_ptr<SqliteChangeLog>(new SqliteChangeLog(store));
}

SqliteChangeLog::SqliteChangeLog(SqliteNodeStore& store) : m_store(store), m_pDb(store.Connection()) {}

SqliteChangeLog::~SqliteChangeLog() { CancelCapture(); }

bool SqliteChangeLog::Exec(const char* sql) {
    char* message = nullptr;
    int rc = sqlite3_exec(m_pDb, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) Fail(message ? message : sqlite3_errstr(rc));
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

bool SqliteChangeLog::Fail(const std::string& what) {
    m_strError = what;
    return false;
}

bool SqliteChangeLog::FailFromDb() { return Fail(sqlite3_errmsg(m_pDb)); }

bool SqliteChangeLog::StartCapture() {
    if (m_pSession) return Fail("a capture is running already");
    if (sqlite3_get_autocommit(m_pDb)) return Fail("a capture needs the store's batch");
    if (sqlite3session_create(m_pDb, "main", &m_pSession) != SQLITE_OK) {
        m_pSession = nullptr;
        return FailFromDb();
    }
    for (const char* table : kCapturedTables) {
        if (sqlite3session_attach(m_pSession, table) == SQLITE_OK) continue;
        CancelCapture();
        return FailFromDb();
    }
    return true;
}

bool SqliteChangeLog::EndCapture(std::string& changeset) {
    if (!m_pSession) return Fail("no capture is running");
    int size = 0;
    void* data = nullptr;
    int rc = sqlite3session_changeset(m_pSession, &size, &data);
    // SQLite's buffer is given back even when copying it runs out of memory.
    std::unique_ptr<void, decltype(&sqlite3_free)> owned(data, &sqlite3_free);
    CancelCapture();
    if (rc != SQLITE_OK) return Fail(std::string("cannot collect the changes: ") + sqlite3_errstr(rc));
    changeset.assign(static_cast<const char*>(data), data ? static_cast<size_t>(size) : 0);
    return true;
}

void SqliteChangeLog::CancelCapture() {
    if (m_pSession) sqlite3session_delete(m_pSession);
    m_pSession = nullptr;
}

long long SqliteChangeLog::Checksum(long long number, const std::string& label, const std::string& changeset) {
    XXH3_state_t state;
    XXH3_64bits_reset(&state);
    HashNumber(&state, static_cast<unsigned long long>(number));
    HashNumber(&state, label.size());
    XXH3_64bits_update(&state, label.data(), label.size());
    XXH3_64bits_update(&state, changeset.data(), changeset.size());
    return static_cast<long long>(XXH3_64bits_digest(&state));
}

bool SqliteChangeLog::Append(const std::string& label, const std::string& changeset, const HistoryBounds& bounds) {
    if (bounds.commands < 1) return Fail("the history must keep at least one command");
    bool hasChecksums = false;
    if (!Exec(kCreateTable) || !HasChecksums(hasChecksums) || (!hasChecksums && !Exec(kAddChecksum)) ||
        !Exec(kDropRedoTail))
        return false;
    long long number = 0;
    {
        Statement next(m_pDb, kNextNumber);
        if (next.Step() != SQLITE_ROW) return FailFromDb();
        number = next.Int(0);
    }
    {
        Statement insert(m_pDb, kAppend);
        insert.Bind(1, static_cast<long long>(changeset.size())).Bind(2, label).Bind(3, changeset).Bind(4, number);
        if (insert.Bind(5, Checksum(number, label, changeset)).Step() != SQLITE_DONE) return FailFromDb();
    }
    Statement trim(m_pDb, kTrim);
    return trim.Bind(1, bounds.commands).Bind(2, bounds.bytes).Step() == SQLITE_DONE || FailFromDb();
}

const char* SqliteChangeLog::TableStatement() { return kCreateTable; }

bool SqliteChangeLog::HasTable(bool& has) {
    Statement q(m_pDb, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'undo_history'");
    int rc = q.Step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return FailFromDb();
    has = rc == SQLITE_ROW;
    return true;
}

bool SqliteChangeLog::HasChecksums(bool& has) {
    Statement q(m_pDb, "SELECT 1 FROM pragma_table_info('undo_history') WHERE name = 'checksum'");
    int rc = q.Step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return FailFromDb();
    has = rc == SQLITE_ROW;
    return true;
}

bool SqliteChangeLog::ReadRows(std::vector<HistoryRow>& rows) {
    rows.clear();
    bool has = false, checksums = false;
    if (!HasTable(has)) return false;
    if (!has) return true;
    if (!HasChecksums(checksums)) return false;
    Statement q(m_pDb, checksums ? "SELECT number, label, undone, bytes, checksum IS NOT NULL FROM undo_history ORDER BY number"
                                 : "SELECT number, label, undone, bytes, 0 FROM undo_history ORDER BY number");
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW)
        rows.push_back(HistoryRow{q.Int(0), q.Bytes(1), q.Int(2) != 0, q.Int(3), q.Int(4) != 0});
    return rc == SQLITE_DONE || FailFromDb();
}

// A row without a checksum (kept before rows had them) is read unchecked;
// one whose checksum is not what its number, label and changes give is
// refused as damaged.
bool SqliteChangeLog::ReadChanges(long long number, std::string& changeset) {
    bool checksums = false;
    if (!HasChecksums(checksums)) return false;
    Statement q(m_pDb, checksums ? "SELECT changes, label, checksum FROM undo_history WHERE number = ?1"
                                 : "SELECT changes, label, NULL FROM undo_history WHERE number = ?1");
    int rc = q.Bind(1, number).Step();
    if (rc == SQLITE_DONE) return Fail("the history has no command " + std::to_string(number));
    if (rc != SQLITE_ROW) return FailFromDb();
    changeset = q.Bytes(0);
    if (q.Type(2) == SQLITE_NULL) return true;
    if (q.Type(2) == SQLITE_INTEGER && q.Int(2) == Checksum(number, q.Bytes(1), changeset)) return true;
    return Fail("its checksum does not match its label and changes");
}

std::string SqliteChangeLog::Damage(const std::string& changeset) {
    if (changeset.size() > static_cast<size_t>(INT_MAX)) return "its changes are too large to read";
    if (!ChangesetReader(changeset, true).WellFormed())
        return "its changes are malformed or not of the node and value tables as the store makes them";
    TouchedRows touched;
    size_t changes = 0;
    const int rc = ReadTouchedRows(changeset, touched, &changes);
    if (rc == SQLITE_CORRUPT) return "its changes are malformed or reach beyond the node and value tables";
    if (rc != SQLITE_OK) return std::string("its changes cannot be read (") + sqlite3_errstr(rc) + ")";
    return changes == 0 ? "it records no change" : "";
}

bool SqliteChangeLog::CheckRows(std::vector<std::string>& problems) {
    std::vector<HistoryRow> rows;
    if (!ReadRows(rows)) return false;
    for (const HistoryRow& row : rows) {
        std::string changeset, damage;
        if (!ReadChanges(row.number, changeset)) damage = m_strError;
        else damage = Damage(changeset);
        if (!damage.empty())
            problems.push_back("the history's command " + std::to_string(row.number) + " (" + row.label +
                               ") is damaged: " + damage);
    }
    m_strError.clear();
    return true;
}

bool SqliteChangeLog::MarkUndone(long long number, bool undone) {
    Statement q(m_pDb, "UPDATE undo_history SET undone = ?2 WHERE number = ?1");
    if (q.Bind(1, number).Bind(2, undone ? 1 : 0).Step() != SQLITE_DONE) return FailFromDb();
    return sqlite3_changes(m_pDb) == 1 || Fail("the history has no command " + std::to_string(number));
}

SqliteChangeLog::Applied SqliteChangeLog::Apply(const std::string& changeset, bool inverted) {
    if (changeset.size() > static_cast<size_t>(INT_MAX)) {
        Fail("the changes are too large to apply");
        return Applied::Failed;
    }
    if (!WellFormed(changeset)) {
        Fail("the recorded changes are malformed");
        return Applied::Failed;
    }
    int size = static_cast<int>(changeset.size());
    void* buffer = const_cast<char*>(changeset.data());
    void* inverse = nullptr;
    if (inverted) {
        int rc = sqlite3changeset_invert(size, buffer, &size, &inverse);
        if (rc != SQLITE_OK) {
            Fail(std::string("cannot invert the recorded changes: ") + sqlite3_errstr(rc));
            return Applied::Failed;
        }
        buffer = inverse;
    }
    std::unique_ptr<void, decltype(&sqlite3_free)> ownedInverse(inverse, &sqlite3_free);
    // The changeset deletes every row it removes itself: the store's removal
    // trigger must not take values or counts along as well.
    if (!m_store.SuspendRemovalTrigger()) {
        Fail(m_store.LastError());
        return Applied::Failed;
    }
    int conflicts = 0;
    int rc = sqlite3changeset_apply(m_pDb, size, buffer, OnlyCapturedTables, RefuseConflict, &conflicts);
    if (rc == SQLITE_OK) return Applied::Done;
    if (conflicts > 0) {
        Fail("the workspace does not hold what the recorded changes expect");
        return Applied::Conflict;
    }
    // The apply's own rollback has reset the connection's message by now.
    Fail(std::string("the store refused the changes: ") + sqlite3_errstr(rc));
    return Applied::Failed;
}

bool SqliteChangeLog::NodeOfValueRow(long long row, NodeId& node) {
    Statement q(m_pDb, "SELECT node FROM value WHERE id = ?1");
    int rc = q.Bind(1, row).Step();
    if (rc == SQLITE_ROW) node = q.Int(0);
    return rc == SQLITE_ROW || rc == SQLITE_DONE || FailFromDb();
}

// A value row names its node when it is inserted or deleted; an update
// names only its own id, which another changeset of the same list or the
// store itself maps to the node.
bool SqliteChangeLog::TouchedNodes(const std::vector<std::string>& changesets, std::vector<NodeId>& nodes) {
    TouchedRows touched;
    for (const std::string& changeset : changesets) {
        if (!WellFormed(changeset)) return Fail("the recorded changes are malformed");
        int rc = ReadTouchedRows(changeset, touched);
        if (rc != SQLITE_OK) return Fail(std::string("cannot read the recorded changes: ") + sqlite3_errstr(rc));
    }
    for (long long row : touched.updatedValues) {
        auto known = touched.valueNodes.find(row);
        NodeId node = known != touched.valueNodes.end() ? known->second : kNoNode;
        if (node == kNoNode && !NodeOfValueRow(row, node)) return false;
        if (node != kNoNode) touched.nodes.insert(node);
    }
    nodes.assign(touched.nodes.begin(), touched.nodes.end());
    return true;
}

}  // namespace geo2d::nodestore
