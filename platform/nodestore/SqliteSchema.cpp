// The workspace's own schema and the comparison of a file's with it; see
// SqliteSchema.h.
#include "platform/nodestore/SqliteSchema.h"

#include "platform/nodestore/SqliteChangeLog.h"
#include "platform/nodestore/SqliteNodeStore.h"

#include <sqlite3.h>

#include <map>
#include <memory>
#include <utility>

namespace geo2d::nodestore {

namespace {

// A table of ours let go of NOT NULL is still ours: the NULLs another
// program may then store are found by the checks of the rows, each named.
std::string WithoutNotNull(std::string sql) {
    static const std::string kNotNull = " NOT NULL";
    for (size_t at = sql.find(kNotNull); at != std::string::npos; at = sql.find(kNotNull, at)) sql.erase(at, kNotNull.size());
    return sql;
}

struct SchemaObject {
    std::string table, sql;
    bool SameAs(const std::string& type, const SchemaObject& ours) const {
        if (table != ours.table) return false;
        return type == "table" ? WithoutNotNull(sql) == WithoutNotNull(ours.sql) : sql == ours.sql;
    }
};
// By type and name: a trigger may share its name with a table or an index.
using SchemaKey = std::pair<std::string, std::string>;
using Schema = std::map<SchemaKey, SchemaObject>;

struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct FinalizeStmt {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

std::string Text(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// The main schema of db; false with the reason when it cannot be read.
bool ReadSchema(sqlite3* db, Schema& schema, std::string& error) {
    sqlite3_stmt* prepared = nullptr;
    sqlite3_prepare_v2(db, "SELECT type, name, tbl_name, sql FROM main.sqlite_schema", -1, &prepared, nullptr);
    std::unique_ptr<sqlite3_stmt, FinalizeStmt> statement(prepared);
    int rc = statement ? SQLITE_ROW : SQLITE_ERROR;
    while (statement && (rc = sqlite3_step(statement.get())) == SQLITE_ROW)
        schema[{Text(statement.get(), 0), Text(statement.get(), 1)}] = {Text(statement.get(), 2), Text(statement.get(), 3)};
    if (rc == SQLITE_DONE) return true;
    error = std::string("the list of its tables cannot be read (") + sqlite3_errmsg(db) + ")";
    return false;
}

// The schema as this program makes it, read back from a fresh workspace in
// memory, so that it is what SQLite keeps of our statements, word for word.
Schema OwnSchema() {
    sqlite3* opened = nullptr;
    sqlite3_open_v2(":memory:", &opened, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr);
    std::unique_ptr<sqlite3, CloseDb> db(opened);
    Schema schema;
    std::string error;
    const std::string statements = SqliteNodeStore::FreshWorkspaceStatements() + ";" + SqliteChangeLog::TableStatement();
    if (db && sqlite3_exec(db.get(), statements.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK)
        ReadSchema(db.get(), schema, error);
    return schema;
}

// What SQLite keeps of the history table as files made by earlier versions
// of this program hold it, before it took whatever columns were added since
// (the change log adds them to such a file once it has been opened).
const char* const kEarlierHistoryTables[] = {
    "CREATE TABLE undo_history( number INTEGER PRIMARY KEY, undone INTEGER NOT NULL DEFAULT 0,"
    " bytes INTEGER NOT NULL, upto INTEGER NOT NULL, label BLOB NOT NULL, changes BLOB NOT NULL)"};

bool EarlierForm(const SchemaKey& key, const SchemaObject& object) {
    if (key != SchemaKey("table", "undo_history") || object.table != "undo_history") return false;
    for (const char* sql : kEarlierHistoryTables)
        if (object.sql == sql) return true;
    return false;
}

// The history table is made at the first recorded command; every other
// object of ours is there from the making of the file.
bool MadeLater(const SchemaKey& key) { return key.second == "undo_history"; }

std::string Describe(const SchemaKey& key, const SchemaObject& object) {
    std::string text = "the " + key.first + " \"" + key.second + "\"";
    if (key.first == "index" || key.first == "trigger") text += " on \"" + object.table + "\"";
    return text;
}

}  // namespace

std::vector<std::string> ForeignSchemaObjects(sqlite3* db, bool* readable) {
    static const Schema own = OwnSchema();
    if (readable) *readable = false;
    if (own.empty()) return {"the workspace's own list of tables cannot be made (out of memory)"};
    Schema file;
    std::string error;
    if (!ReadSchema(db, file, error)) return {error};
    if (readable) *readable = true;
    std::vector<std::string> lines;
    for (const auto& [key, object] : file) {
        const auto ours = own.find(key);
        if (ours == own.end())
            lines.push_back(Describe(key, object) + " is not the workspace's own (another program added it)");
        else if (!object.SameAs(key.first, ours->second) && !EarlierForm(key, object))
            lines.push_back(Describe(key, object) + " is not as this program makes it (another program changed it)");
    }
    for (const auto& [key, object] : own)
        if (!MadeLater(key) && file.find(key) == file.end())
            lines.push_back(Describe(key, object) + " of the workspace is missing (another program removed it)");
    return lines;
}

}  // namespace geo2d::nodestore
