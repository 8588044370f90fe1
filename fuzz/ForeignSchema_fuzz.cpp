// Opening a workspace file against whatever another program left in its
// schema. The input is decoded into statements run on a sound workspace file
// (tables, indexes, triggers and views made, dropped, altered and made again,
// ours among them, with names from small pools so that they meet), then the
// file is opened for use. For every input:
// - a file whose schema is no longer word for word what it was is refused,
//   its bytes unchanged, the message naming an object of the schema, and a
//   check lists that object first;
// - a file whose schema is what it was (every change undone, or none took)
//   opens, takes a change in a batch, and opens again sound; so does one
//   whose history table alone was dropped, as a file from before its first
//   recorded command has none.
//
// Input: records of an opcode byte and its choice bytes (see Statement).
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/nodestore/SqliteChangeLog.h"
#include "platform/nodestore/SqliteNodeStore.h"
#include "platform/nodestore/StoreRows.h"

namespace {

using geo2d::nodestore::kNoNode;
using geo2d::nodestore::SqliteChangeLog;
using geo2d::nodestore::SqliteNodeStore;

void Require(bool condition) {
    if (!condition) std::abort();
}

class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool More() const { return m_at < m_size; }
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    template <size_t N>
    const char* Pick(const char* const (&choices)[N]) { return choices[Byte() % N]; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A folder of this process's own, and a sound workspace with a layer-like
// node, a value and a history table, made once.
struct Files {
    std::string folder, file, sound;
    Files() {
        char name[] = "/tmp/geo2d-foreign-schema-XXXXXX";
        Require(mkdtemp(name) != nullptr);
        folder = name;
        file = folder + "/w.g2d";
        std::string error;
        {
            auto store = SqliteNodeStore::Open(file, error);
            Require(store && store->BeginBatch());
            const auto node = store->CreateSubNode(store->TopNode(), "Roads");
            Require(node != kNoNode && store->SetValue(node, "STATE", "1") && store->CommitBatch());
            Require(sqlite3_exec(store->Connection(), SqliteChangeLog::TableStatement(), nullptr, nullptr, nullptr) ==
                    SQLITE_OK);
        }
        sound = ReadBytes(file);
        Require(!sound.empty() && ReadBytes(file + "-wal").empty());
    }
};

const char* const kTables[] = {"node", "value", "meta", "undo_history", "x1", "x2"};
const char* const kOwnIndexes[] = {"CREATE UNIQUE INDEX node_by_name ON node(parent, name)",
                                   "CREATE UNIQUE INDEX node_by_order ON node(parent, ord)",
                                   "CREATE UNIQUE INDEX value_by_name ON value(node, name)",
                                   "CREATE INDEX node_by_name ON node(parent, name)",
                                   "CREATE UNIQUE INDEX NODE_BY_NAME ON node(parent, name)"};
const char* const kNames[] = {"node_by_name", "node_by_order", "value_by_name", "x1", "x2", "t1", "v1", "i1"};

// One statement of another program; it may well fail, and then did nothing.
std::string Statement(Input& in) {
    const std::string table = in.Pick(kTables), name = in.Pick(kNames);
    switch (in.Byte() % 10) {
    case 0:
        return std::string("CREATE TRIGGER ") + in.Pick({"t1", "t2", "node_by_name"}) + " " +
               in.Pick({"BEFORE", "AFTER"}) + " " + in.Pick({"INSERT", "UPDATE", "DELETE"}) + " ON " + table +
               " BEGIN " + in.Pick({"DELETE FROM value;", "UPDATE node SET sub_count = 7;", "SELECT RAISE(ABORT, 'no');"}) +
               " END";
    case 1: return "CREATE VIEW " + name + " AS SELECT * FROM " + table;
    case 2: return "CREATE TABLE " + name + "(a, b)";
    case 3: return "CREATE INDEX " + name + " ON " + table + "(" + in.Pick({"name", "parent", "alias", "a"}) + ")";
    case 4: return std::string("DROP ") + in.Pick({"INDEX ", "TABLE ", "TRIGGER ", "VIEW "}) + name;
    case 5: return in.Pick(kOwnIndexes);
    case 6: return "ALTER TABLE " + table + " ADD COLUMN " + in.Pick({"c1", "c2"});
    case 7: return "ALTER TABLE " + table + " RENAME TO " + in.Pick({"x1", "x2", "node"});
    case 8: return in.Byte() % 2 ? "ANALYZE" : "DROP TABLE sqlite_stat1";
    default: return std::string(SqliteChangeLog::TableStatement());
    }
}

// The schema as another program reads it, without where each object lies.
std::string Schema(const std::string& path) {
    sqlite3* db = nullptr;
    Require(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    Require(sqlite3_prepare_v2(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY name", -1, &q,
                               nullptr) == SQLITE_OK);
    std::ostringstream out;
    while (sqlite3_step(q) == SQLITE_ROW)
        for (int c = 0; c < 4; ++c) out << (c ? "|" : "\n") << (sqlite3_column_text(q, c) ? reinterpret_cast<const char*>(sqlite3_column_text(q, c)) : "");
    sqlite3_finalize(q);
    sqlite3_close(db);
    return out.str();
}

// The schema of a file made before its first recorded command, which has
// no history table yet.
std::string WithoutHistory(const std::string& schema) {
    const size_t at = schema.find("\ntable|undo_history|");
    Require(at != std::string::npos);
    const size_t end = schema.find('\n', at + 1);
    return schema.substr(0, at) + (end == std::string::npos ? std::string() : schema.substr(end));
}

void RunAsAnotherProgram(const std::string& path, Input& in) {
    sqlite3* db = nullptr;
    Require(sqlite3_open(path.c_str(), &db) == SQLITE_OK);
    for (int i = 0; in.More() && i < 24; ++i) sqlite3_exec(db, Statement(in).c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

bool NamesAnObject(const std::string& error) {
    for (const char* type : {"the table \"", "the index \"", "the trigger \"", "the view \""})
        if (error.find(type) != std::string::npos) return true;
    return false;
}

void ExpectRefused(const Files& files) {
    const std::string before = ReadBytes(files.file);
    std::string error;
    Require(!SqliteNodeStore::Open(files.file, error));
    Require(NamesAnObject(error));
    Require(ReadBytes(files.file) == before);
    // A check lists the same object first, or cannot look at the rows at all
    // and says why with that object.
    std::string checkError;
    auto checked = SqliteNodeStore::OpenToCheck(files.file, checkError);
    if (!checked) {
        Require(NamesAnObject(checkError));
        return;
    }
    const std::vector<std::string> problems = checked->FileProblems(10);
    Require(!problems.empty() && error.find(problems.front()) != std::string::npos);
    Require(ReadBytes(files.file) == before);
}

void ExpectSound(const Files& files) {
    std::string error;
    {
        auto store = SqliteNodeStore::Open(files.file, error);
        Require(store && store->BeginBatch());
        const auto node = store->CreateSubNode(store->TopNode(), "Sat");
        Require(node != kNoNode && store->SetValue(node, "STATE", "0"));
        Require(store->Remove(store->FindSubNode(store->TopNode(), "Roads")) && store->CommitBatch());
    }
    auto reopened = SqliteNodeStore::Open(files.file, error);
    Require(reopened && reopened->FileProblems(10).empty());
    Require(reopened->FindSubNode(reopened->TopNode(), "Sat") != kNoNode);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Files files;
    for (const char* suffix : {"-wal", "-shm", ".new"}) unlink((files.file + suffix).c_str());
    WriteBytes(files.file, files.sound);
    static const std::string own = Schema(files.file), older = WithoutHistory(own);
    Input in(data, size);
    RunAsAnotherProgram(files.file, in);
    const std::string schema = Schema(files.file);
    if (schema == own || schema == older) ExpectSound(files);
    else ExpectRefused(files);
    return 0;
}
