// The workspace loader against any rows a file could hold. The input is
// decoded into node rows and value rows of the workspace schema (its NOT
// NULL constraints let go of, as another program could have done) in an
// SQLite database in memory; the store reads them back in its two scans,
// and the rows are checked as a tree and as the host's records. For every
// input:
// - nothing crashes or hangs, whatever the parents, orders and kinds;
// - every node is reached from the top or lies below exactly one detached
//   node, each walk visiting it once and parents before children;
// - a workspace with no problem is loaded whole: every node is reached and
//   every node below the root's node has a sound record, and none is below
//   an element; one with a problem is refused (it has problems to show).
//
// Input: a first byte of flags (bit 0: make the counts and last orders agree
// with the rows, so that sound trees are easy to reach), then records, each
// an opcode byte followed by its fields: an even opcode is a node row (id,
// parent, order, name), an odd one a value row (node, name, value). Each
// field is a kind byte and its bytes (see Field).
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "WorkspaceRecord.h"
#include "platform/nodestore/SqliteNodeStore.h"
#include "platform/nodestore/StoreRows.h"

namespace {

using geo2d::nodestore::SqliteNodeStore;
using geo2d::nodestore::StoreRows;
using geo2d::nodestore::StoreTree;
using geo2d::host::WorkspaceLoader;

void Require(bool condition) {
    if (!condition) std::abort();
}

class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool More() const { return m_at < m_size; }
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::string Bytes(size_t count) {
        std::string out;
        while (count-- > 0 && More()) out += static_cast<char>(Byte());
        return out;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// Texts the loader looks for, so that records are easy to hit.
const std::vector<std::string>& Words() {
    static const std::vector<std::string> words = {
        geo2d::host::kRootNodeName, "host:kind", "host:type", "host:object", "host:display", "host:visible",
        "host:id", "root", "layer", "element", "0", "1", "7", "{6F1C2A3B-4D5E-4F60-8A71-92B3C4D5E6F1}", "a", "b/c",
        "", "STATE"};
    return words;
}

// Binds one field of the kind the input chooses: whole numbers (small ones
// name nodes), reals, texts, bytes, NULL, or one of the words above.
void Field(Input& in, sqlite3_stmt* statement, int index) {
    const uint8_t kind = in.Byte();
    switch (kind % 7) {
    case 0: sqlite3_bind_int64(statement, index, static_cast<int>(in.Byte()) - 16); break;
    case 1: {
        const uint64_t high = in.Byte();
        const unsigned shift = in.Byte() % 63;
        sqlite3_bind_int64(statement, index, static_cast<int64_t>(high << shift));
        break;
    }
    case 2: sqlite3_bind_double(statement, index, in.Byte() / 4.0); break;
    case 3: {
        std::string text = in.Bytes(in.Byte() % 8);
        sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        break;
    }
    case 4: {
        std::string bytes = in.Bytes(in.Byte() % 8);
        sqlite3_bind_blob(statement, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    case 5: sqlite3_bind_null(statement, index); break;
    default: {
        const std::string& word = Words()[in.Byte() % Words().size()];
        sqlite3_bind_blob(statement, index, word.data(), static_cast<int>(word.size()), SQLITE_TRANSIENT);
    }
    }
}

void Insert(sqlite3* db, Input& in, bool node) {
    const char* sql = node ? "INSERT INTO node(id, parent, ord, name, alias) VALUES(?1, ?2, ?3, ?4, x'')"
                           : "INSERT INTO value(node, name, value) VALUES(?1, ?2, ?3)";
    sqlite3_stmt* statement = nullptr;
    Require(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK);
    if (node) sqlite3_bind_int64(statement, 1, 2 + in.Byte() % 40);
    else Field(in, statement, 1);
    for (int i = 2; i <= (node ? 4 : 3); ++i) Field(in, statement, i);
    // Rows the unique indexes refuse are simply not there.
    sqlite3_step(statement);
    sqlite3_finalize(statement);
}

sqlite3* MakeDatabase(Input& in) {
    sqlite3* db = nullptr;
    Require(sqlite3_open(":memory:", &db) == SQLITE_OK);
    std::string schema = SqliteNodeStore::FreshWorkspaceStatements();
    for (size_t at = schema.find(" NOT NULL"); at != std::string::npos; at = schema.find(" NOT NULL"))
        schema.erase(at, 9);
    Require(sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK);
    const uint8_t flags = in.Byte();
    for (int records = 0; in.More() && records < 256; ++records) Insert(db, in, in.Byte() % 2 == 0);
    if (flags & 1)
        sqlite3_exec(db,
                     "UPDATE node SET sub_count = (SELECT count(*) FROM node AS sub WHERE sub.parent = node.id"
                     " AND sub.id <> node.id), last_ord = coalesce((SELECT max(ord) FROM node AS sub"
                     " WHERE sub.parent = node.id AND sub.id <> node.id), 0)",
                     nullptr, nullptr, nullptr);
    return db;
}

// Every node once, parents first, in the walks from the top and from the
// detached nodes.
void CheckPartition(const StoreTree& tree) {
    const size_t count = tree.Rows().nodes.size();
    std::vector<int> seen(count, 0);
    std::vector<size_t> starts = tree.Detached();
    if (tree.Top() != StoreTree::kNone) starts.insert(starts.begin(), tree.Top());
    for (size_t start : starts) {
        for (size_t node : tree.Preorder(start)) {
            Require(node < count && seen[node] == 0);
            seen[node] = 1;
            const size_t parent = tree.Parent(node);
            Require(node == start || (parent != StoreTree::kNone && seen[parent] == 1));
        }
    }
    for (int once : seen) Require(once == 1);
}

void CheckLoadedWhole(const StoreTree& tree, const WorkspaceLoader& loader) {
    Require(tree.Detached().empty());
    for (size_t node = 0; node < tree.Rows().nodes.size(); ++node) Require(tree.Reached(node));
    if (loader.RootNode() == WorkspaceLoader::kNone) {
        Require(tree.Rows().nodes.size() == 1);
        return;
    }
    const std::vector<size_t> below = tree.Preorder(loader.RootNode());
    Require(loader.ObjectCount() + 1 == below.size());
    for (size_t i = 1; i < below.size(); ++i) {
        Require(loader.Placeable(below[i]));
        const size_t parent = tree.Parent(below[i]);
        Require(parent == loader.RootNode() || loader.IsLayer(parent));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    std::unique_ptr<SqliteNodeStore> store = SqliteNodeStore::Adopt(MakeDatabase(in));
    StoreRows rows;
    Require(store->ReadRows(rows, nullptr));
    StoreTree tree(rows);
    CheckPartition(tree);
    WorkspaceLoader loader(tree, geo2d::host::kRootNodeName);
    if (loader.Problems().empty()) CheckLoadedWhole(tree, loader);
    return 0;
}
