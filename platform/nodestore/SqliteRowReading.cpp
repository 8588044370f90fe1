// The sinks that take the rows of a workspace file; see SqliteRowReading.h.
#include "platform/nodestore/SqliteRowReading.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>

namespace geo2d::nodestore {

namespace {

// What a column holds, for a message about a row: its kind and, for the
// kinds that have one, its value (cut short).
std::string DescribeColumn(sqlite3_value* column) {
    const int type = sqlite3_value_type(column);
    if (type == SQLITE_NULL) return "NULL";
    if (type == SQLITE_INTEGER) return "the whole number " + std::to_string(sqlite3_value_int64(column));
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(column));
    std::string shown = text ? std::string(text, std::min(sqlite3_value_bytes(column), 40)) : std::string();
    if (type == SQLITE_FLOAT) return "the real " + shown;
    return std::string(type == SQLITE_TEXT ? "the text " : "the bytes ") + QuoteBytes(shown);
}

// Checks that a column of a row holds the kind the store writes; describes
// the row in problems when it does not.
bool ColumnIs(sqlite3_value* column, int wanted, bool nullAllowed, const char* table, long long id, const char* name,
              std::vector<std::string>& problems) {
    const int type = sqlite3_value_type(column);
    if (type == wanted || (nullAllowed && type == SQLITE_NULL)) return true;
    problems.push_back(std::string(table) + " row " + std::to_string(id) + ": its " + name + " is " +
                       DescribeColumn(column) + ", not " + (wanted == SQLITE_INTEGER ? "a whole number" : "bytes"));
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

// Every column checked, each wrong one described. Rows of the kinds the
// store writes are all but every row: they are told apart by the kinds
// alone before any is described.
template <size_t N>
bool ColumnsAre(sqlite3_value** row, const ColumnKind (&columns)[N], const char* table, long long id,
                std::vector<std::string>& problems) {
    bool all = true;
    for (const ColumnKind& c : columns) {
        const int type = sqlite3_value_type(row[c.column]);
        all = all && (type == c.kind || (c.nullAllowed && type == SQLITE_NULL));
    }
    if (all) return true;
    for (const ColumnKind& c : columns) ColumnIs(row[c.column], c.kind, c.nullAllowed, table, id, c.name, problems);
    return false;
}

void AssignBytes(std::string& to, sqlite3_value* column) {
    const void* data = sqlite3_value_blob(column);
    if (data) to.assign(static_cast<const char*>(data), static_cast<size_t>(sqlite3_value_bytes(column)));
    else to.clear();
}

}  // namespace

void NodeRowSink::Fill(sqlite3_value** c) {
    NodeRow& row = m_rows.nodes.emplace_back();
    row.id = sqlite3_value_int64(c[0]);
    row.sound = ColumnsAre(c, kNodeColumns, "node", row.id, m_rows.problems);
    row.parent = sqlite3_value_int64(c[1]);
    row.order = sqlite3_value_int64(c[2]);
    AssignBytes(row.name, c[3]);
    AssignBytes(row.alias, c[4]);
    row.hasUrl = sqlite3_value_type(c[5]) != SQLITE_NULL;
    AssignBytes(row.url, c[5]);
    row.lastOrder = sqlite3_value_int64(c[6]);
    row.subCount = sqlite3_value_int64(c[7]);
}

// Progress is told in nodes: the value rows are most of the reading.
void ValueRowSink::Fill(sqlite3_value** c) {
    ValueRow& value = m_values.emplace_back();
    value.row = sqlite3_value_int64(c[0]);
    value.sound = ColumnsAre(c, kValueColumns, "value", value.row, m_problems);
    if (!value.sound) m_nHash += EntryHash::Of(c[1], c[2], c[0]);
    value.node = sqlite3_value_int64(c[1]);
    AssignBytes(value.name, c[2]);
    AssignBytes(value.value, c[3]);
    const size_t read = m_values.size();
    if (m_progress && m_nTotal > 0 && read % kProgressEvery == 0)
        m_progress(static_cast<size_t>(static_cast<double>(m_nNodes) * read / m_nTotal), m_nNodes);
}

uint64_t ValueRowsHash(const std::vector<ValueRow>& values, uint64_t unsoundHash) {
    uint64_t hash = unsoundHash;
    for (const ValueRow& value : values)
        if (value.sound) hash += EntryHash::OfKey(value.node, value.name, value.row);
    return hash;
}

}  // namespace geo2d::nodestore
