// Undo and redo of history rows that another program or a damaged disk
// left in a workspace. Each input generates a sound workspace and a history
// of real commands on it (layers and elements added, display names and
// visibility changed, subtrees removed), recorded as the host records them;
// then one row is damaged or replaced (bits flipped, bytes cut, spliced in
// or written whole, its label changed, its checksum made to match or not)
// and undone or redone as the undo history does it, step by step
// (RecordedSteps.h). The oracle, for every input:
// - refused: the file's node, value and history rows are exactly as before;
// - applied: the row's cursor moved, and the workspace, read again after
//   the commit, is sound as opening checks it.
//
// Input: a byte of workspace shape, a byte of how many commands, then one
// byte per command, a byte saying whether the newest row is undone or
// redone, then the damage: which byte to act at (two bytes), the kind of
// damage, whether the label changes and whether the checksum is made to
// match; the rest of the input is the bytes the damage writes.
#define SQLITE_ENABLE_SESSION 1
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "RecordedSteps.h"
#include "WorkspaceRecord.h"
#include "platform/nodestore/SqliteChangeLog.h"
#include "platform/nodestore/SqliteNodeStore.h"

namespace {

using geo2d::host::CheckedWorkspace;
using geo2d::nodestore::HistoryRow;
using geo2d::nodestore::NodeId;
using geo2d::nodestore::SqliteChangeLog;
using geo2d::nodestore::SqliteNodeStore;

void Require(bool condition) {
    if (!condition) std::abort();
}

class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::string Rest() {
        std::string rest(reinterpret_cast<const char*>(m_data) + m_at, m_size - m_at);
        m_at = m_size;
        return rest;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

const char* const kLayerType = "{6F1C2A3B-4D5E-4F60-8A71-92B3C4D5E6F1}";
const char* const kElementType = "{9C4F5D6E-7081-4293-BDA4-C5E6F7081924}";

// The workspace as the host keeps it: the root's node, then layers and
// elements, each with its six host values.
class Workspace {
public:
    explicit Workspace(SqliteNodeStore& store) : m_store(store) {}

    void Start() {
        const NodeId root = m_store.CreateSubNode(m_store.TopNode(), geo2d::host::kRootNodeName);
        Require(root > 0 && Record(root, "root", "{AB2951D6-ED6C-47ff-8A19-855392E76BFB}", 0));
        m_layers.push_back(root);
    }

    // One command's changes to the store, chosen by op.
    void Command(uint8_t op) {
        const NodeId layer = m_layers[op / 8 % m_layers.size()];
        switch (op % 8) {
        case 0: case 1: case 2: Add(layer, true); break;
        case 3: case 4: Add(layer, false); break;
        case 5: m_store.SetValue(layer, geo2d::host::kValueDisplay, "d" + std::to_string(op)); break;
        case 6: m_store.SetValue(layer, geo2d::host::kValueVisible, op & 16 ? "0" : "1"); break;
        default:
            if (layer != m_layers.front()) Remove(op / 8 % m_layers.size());
        }
    }

private:
    void Add(NodeId parent, bool layer) {
        const int id = ++m_nLastId;
        const std::string name = (layer ? "L" : "e") + std::to_string(id);
        const NodeId node = m_store.CreateSubNode(parent, name);
        Require(node > 0 && m_store.SetAlias(node, name) &&
                Record(node, layer ? "layer" : "element", layer ? kLayerType : kElementType, id));
        if (layer) m_layers.push_back(node);
    }

    // The layer's subtree goes; layers below it are no longer picked.
    void Remove(size_t at) {
        Require(m_store.Remove(m_layers[at]));
        std::vector<NodeId> kept;
        for (NodeId layer : m_layers)
            if (m_store.Exists(layer)) kept.push_back(layer);
        m_layers.swap(kept);
    }

    bool Record(NodeId node, const char* kind, const char* type, int id) {
        using namespace geo2d::host;
        return m_store.SetValue(node, kValueKind, kind) && m_store.SetValue(node, kValueType, type) &&
               m_store.SetValue(node, kValueObject, "o" + std::to_string(id)) &&
               m_store.SetValue(node, kValueDisplay, "d" + std::to_string(id)) &&
               m_store.SetValue(node, kValueVisible, "1") && m_store.SetValue(node, kValueId, std::to_string(id));
    }

    SqliteNodeStore& m_store;
    std::vector<NodeId> m_layers;
    int m_nLastId = 0;
};

// Runs change in one batch, recorded as a command as the host records it.
template <class Change>
void Recorded(SqliteNodeStore& store, SqliteChangeLog& log, const std::string& label, Change change) {
    Require(store.BeginBatch() && log.StartCapture());
    change();
    std::string changes;
    Require(log.EndCapture(changes));
    Require(changes.empty() || log.Append(label, changes, geo2d::nodestore::HistoryBounds()));
    Require(store.CommitBatch());
}

// Every row of the tables a refused undo must leave as they were.
std::string Rows(sqlite3* db) {
    std::string out;
    for (const char* sql : {"SELECT quote(id), quote(parent), quote(ord), quote(name), quote(alias), quote(url),"
                            " quote(last_ord), quote(sub_count) FROM node ORDER BY id",
                            "SELECT quote(id), quote(node), quote(name), quote(value) FROM value ORDER BY id",
                            "SELECT quote(number), quote(undone), quote(label), quote(changes), quote(checksum)"
                            " FROM undo_history ORDER BY number"}) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) continue;
        while (sqlite3_step(statement) == SQLITE_ROW)
            for (int i = 0; i < sqlite3_column_count(statement); ++i)
                out += reinterpret_cast<const char*>(sqlite3_column_text(statement, i)) + std::string(i ? " " : "\n");
        sqlite3_finalize(statement);
    }
    return out;
}

// The row's label and changes damaged as the input says, written back.
void Damage(sqlite3* db, Input& in, const HistoryRow& row, const std::string& original) {
    std::string changes = original, label = row.label;
    const size_t at = (static_cast<size_t>(in.Byte()) << 8 | in.Byte()) % (changes.size() + 1);
    const uint8_t kind = in.Byte(), labelled = in.Byte(), matching = in.Byte();
    std::string bytes = in.Rest();
    switch (kind % 5) {
    case 0: if (at < changes.size()) changes[at] = static_cast<char>(changes[at] ^ (1 << (kind / 8 % 8))); break;
    case 1: changes.resize(at); break;
    case 2: changes.insert(at, bytes); break;
    case 3: changes = bytes; break;
    default: break;
    }
    if (labelled & 1) label += "x";
    sqlite3_stmt* update = nullptr;
    Require(sqlite3_prepare_v2(db, "UPDATE undo_history SET label = ?1, changes = ?2, checksum = ?3 WHERE number = ?4", -1,
                               &update, nullptr) == SQLITE_OK);
    sqlite3_bind_blob(update, 1, label.data(), static_cast<int>(label.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(update, 2, changes.data(), static_cast<int>(changes.size()), SQLITE_TRANSIENT);
    const long long kept = SqliteChangeLog::Checksum(row.number, row.label, original);
    sqlite3_bind_int64(update, 3, matching & 1 ? SqliteChangeLog::Checksum(row.number, label, changes) : kept);
    sqlite3_bind_int64(update, 4, row.number);
    Require(sqlite3_step(update) == SQLITE_DONE);
    sqlite3_finalize(update);
}

// One step as the undo history takes it; "" when it may commit.
std::string Step(SqliteNodeStore& store, SqliteChangeLog& log, const HistoryRow& row, bool undo) {
    std::string changes;
    std::string why = geo2d::host::ReadRecordedChanges(log, row, &changes);
    if (why.empty()) why = geo2d::host::ApplyRecordedChanges(log, row, changes, undo);
    CheckedWorkspace checked;
    if (why.empty()) why = geo2d::host::CheckWorkspaceRows(store, geo2d::host::kRootNodeName, &checked);
    return why;
}

bool UndoneNow(SqliteChangeLog& log, long long number) {
    std::vector<HistoryRow> rows;
    Require(log.ReadRows(rows));
    for (const HistoryRow& row : rows)
        if (row.number == number) return row.undone;
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    sqlite3* db = nullptr;
    Require(sqlite3_open(":memory:", &db) == SQLITE_OK);
    Require(sqlite3_exec(db, SqliteNodeStore::FreshWorkspaceStatements().c_str(), nullptr, nullptr, nullptr) == SQLITE_OK);
    std::unique_ptr<SqliteNodeStore> store = SqliteNodeStore::Adopt(db);
    std::unique_ptr<SqliteChangeLog> log = SqliteChangeLog::Of(*store);
    Workspace workspace(*store);
    Require(store->BeginBatch());
    workspace.Start();
    for (int i = in.Byte() % 8; i > 0; --i) workspace.Command(static_cast<uint8_t>(i * 8));
    Require(store->CommitBatch());
    for (int i = 1 + in.Byte() % 6; i > 0; --i) {
        const uint8_t op = in.Byte();
        Recorded(*store, *log, "command " + std::to_string(op), [&] { workspace.Command(op); });
    }
    std::vector<HistoryRow> rows;
    Require(log->ReadRows(rows));
    if (rows.empty()) return 0;
    const HistoryRow row = rows.back();
    std::string original;
    Require(log->ReadChanges(row.number, original));
    const uint8_t way = in.Byte();
    const bool undo = way & 1;
    if (!undo) {
        // A redo needs the row undone first, soundly, before it is damaged.
        Require(store->BeginBatch() && Step(*store, *log, row, true).empty() && store->CommitBatch());
    }
    Damage(store->Connection(), in, row, original);
    const std::string before = Rows(store->Connection());
    Require(store->BeginBatch());
    const std::string why = Step(*store, *log, row, undo);
    if (!why.empty()) {
        Require(store->RollbackBatch());
        Require(Rows(store->Connection()) == before);
        return 0;
    }
    Require(store->CommitBatch());
    Require(UndoneNow(*log, row.number) == undo);
    CheckedWorkspace reread;
    Require(geo2d::host::CheckWorkspaceRows(*store, geo2d::host::kRootNodeName, &reread).empty());
    return 0;
}
