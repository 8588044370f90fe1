// The rows of a workspace file read into StoreRows; see SqliteRowReading.h.
#include "platform/nodestore/SqliteRowReading.h"

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <system_error>

#include "platform/nodestore/SqlitePeek.h"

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

// Every column checked, each wrong one described.
template <size_t N>
bool ColumnsAre(sqlite3_value** row, const ColumnKind (&columns)[N], const char* table, long long id,
                std::vector<std::string>& problems) {
    bool all = true;
    for (const ColumnKind& c : columns)
        all = ColumnIs(row[c.column], c.kind, c.nullAllowed, table, id, c.name, problems) && all;
    return all;
}

void AssignBytes(std::string& to, sqlite3_value* column) {
    const void* data = sqlite3_value_blob(column);
    if (data) to.assign(static_cast<const char*>(data), static_cast<size_t>(sqlite3_value_bytes(column)));
    else to.clear();
}

// The single whole number sql gives; false when it gives none (NULL
// included) or fails.
bool OneNumber(sqlite3* db, const char* sql, long long& number) {
    sqlite3_stmt* raw = nullptr;
    const int prepared = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    if (prepared != SQLITE_OK || sqlite3_step(raw) != SQLITE_ROW || sqlite3_column_type(raw, 0) != SQLITE_INTEGER)
        return false;
    number = sqlite3_column_int64(raw, 0);
    return true;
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
    if (m_pWatcher && m_rows.values.size() == m_rows.values.capacity()) {
        m_bOverflowed = true;
        Stop();
        return;
    }
    ValueRow& value = m_rows.values.emplace_back();
    value.row = sqlite3_value_int64(c[0]);
    value.sound = ColumnsAre(c, kValueColumns, "value", value.row, m_problems);
    value.node = sqlite3_value_int64(c[1]);
    AssignBytes(value.name, c[2]);
    AssignBytes(value.value, c[3]);
    const size_t read = m_rows.values.size();
    if (m_progress && m_nTotal > 0 && read % kProgressEvery == 0)
        m_progress(static_cast<size_t>(static_cast<double>(m_nNodes) * read / m_nTotal), m_nNodes);
    if (m_pWatcher && read % kPublishEvery == 0 && !m_pWatcher->Published(read)) Stop();
}

RowReading::~RowReading() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopped = true;
    }
    Join();
}

bool RowReading::Start(const std::string& name) {
    try {
        m_thread = std::thread([this, name] {
            try {
                std::string why;
                Peek peek = OpenPeek(name, why);
                ScanFunction function;
                if (!peek) m_strError = "the file could not be read beside its store (" + why + ")";
                else if (ReadNodes(peek.get(), function)) ReadValues(peek.get(), function);
            } catch (...) {
                m_failure = std::current_exception();
            }
            Over();
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

// One read transaction for both scans, which ends with the connection.
bool RowReading::ReadNodes(sqlite3* db, ScanFunction& function) {
    int rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Fail(db), false;
    long long highest = 0;
    if (!OneNumber(db, "SELECT max(id) FROM node", highest) || highest < 0 ||
        static_cast<unsigned long long>(highest) > kPlausibleNodes)
        OneNumber(db, "SELECT count(*) FROM node", highest);
    m_rows.nodes.reserve(static_cast<size_t>(std::max(0LL, highest)));
    NodeRowSink sink(m_rows);
    rc = ScanOn(db, function, "SELECT 1 FROM node WHERE geo2d_take(id, parent, ord, name, alias, url, last_ord, sub_count)",
                sink);
    sink.RethrowAnyFailure();
    if (rc != SQLITE_DONE) return Fail(db), false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_news.nodesRead = true;
    m_changed.notify_all();
    return !m_bStopped;
}

// Room for every row the table can hold: its ids are distinct whole
// numbers, so no more rows than the span of its ids, unless that span lies
// beyond plausible (a damaged file's far-off id); the rows are counted then.
size_t RowReading::ValueRoom(sqlite3* db) {
    long long highest = 0, lowest = 0, count = 0;
    const size_t plausible = std::max(kPlausibleNodes, kPlausibleValuesPerNode * m_rows.nodes.size());
    if (!OneNumber(db, "SELECT max(id) FROM value", highest) || !OneNumber(db, "SELECT min(id) FROM value", lowest))
        return 0;
    const unsigned long long span = static_cast<unsigned long long>(highest) - static_cast<unsigned long long>(lowest);
    if (highest >= lowest && span < plausible) return static_cast<size_t>(span) + 1;
    return OneNumber(db, "SELECT count(*) FROM value", count) && count > 0 ? static_cast<size_t>(count) : 0;
}

bool RowReading::ReadValues(sqlite3* db, ScanFunction& function) {
    m_rows.values.reserve(ValueRoom(db));
    const size_t room = m_rows.values.capacity();
    ValueRowSink sink(m_rows, m_valueProblems, RowProgress(), m_rows.nodes.size(), room, this);
    const int rc = ScanOn(db, function, "SELECT 1 FROM value WHERE geo2d_take(id, node, name, value)", sink);
    sink.RethrowAnyFailure();
    if (sink.Overflowed()) {
        m_strError = "the file is corrupt (the value table holds more rows than its ids and its count allow)";
        return false;
    }
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) return Fail(db), false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (rc == SQLITE_ROW) return false;
    m_news.valuesRead = m_rows.values.size();
    return true;
}

bool RowReading::Published(size_t read) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_news.valuesRead = read;
    m_changed.notify_all();
    return !m_bStopped;
}

void RowReading::Fail(sqlite3* db) {
    m_strError = sqlite3_errmsg(db);
}

void RowReading::Over() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_news.over = true;
    m_changed.notify_all();
}

RowReading::News RowReading::WaitForNews(const News& known) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] {
        return m_news.over || m_news.nodesRead != known.nodesRead || m_news.valuesRead != known.valuesRead;
    });
    return m_news;
}

void RowReading::Join() {
    if (m_thread.joinable()) m_thread.join();
}

bool RowReading::Finish(std::string& error) {
    Join();
    if (m_failure) std::rethrow_exception(m_failure);
    m_rows.problems.insert(m_rows.problems.end(), m_valueProblems.begin(), m_valueProblems.end());
    error = m_strError;
    return m_strError.empty() && m_news.valuesRead == m_rows.values.size() && m_news.over;
}

}  // namespace geo2d::nodestore
