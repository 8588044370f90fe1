// The rows of a workspace file read into StoreRows; see SqliteRowReading.h.
#include "platform/nodestore/SqliteRowReading.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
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

// Room for the node rows: the highest id (ids are never reused, and few
// rows are removed), or their count when that id lies beyond plausible.
size_t NodeRoom(sqlite3* db) {
    long long highest = 0;
    if (OneNumber(db, "SELECT max(id) FROM node", highest) && highest >= 0 &&
        static_cast<unsigned long long>(highest) <= kPlausibleNodes)
        return static_cast<size_t>(highest);
    return OneNumber(db, "SELECT count(*) FROM node", highest) && highest > 0 ? static_cast<size_t>(highest) : 0;
}

}  // namespace

void NodeRowSink::Fill(sqlite3_value** c) {
    if (m_bInRoom && m_nFirst + m_nRead >= m_nEnd) {
        m_bOverflowed = true;
        Stop();
        return;
    }
    NodeRow& row = m_bInRoom ? m_rows.nodes[m_nFirst + m_nRead] : m_rows.nodes.emplace_back();
    ++m_nRead;
    row.id = sqlite3_value_int64(c[0]);
    row.sound = ColumnsAre(c, kNodeColumns, "node", row.id, m_problems);
    row.parent = sqlite3_value_int64(c[1]);
    row.order = sqlite3_value_int64(c[2]);
    AssignBytes(row.name, c[3]);
    AssignBytes(row.alias, c[4]);
    row.hasUrl = sqlite3_value_type(c[5]) != SQLITE_NULL;
    AssignBytes(row.url, c[5]);
    row.lastOrder = sqlite3_value_int64(c[6]);
    row.subCount = sqlite3_value_int64(c[7]);
}

ValueRow* ValueRowSink::NextRow() {
    if (!m_bInRoom) return &m_rows.values.emplace_back();
    const size_t at = m_room.first + m_nRead;
    return at < m_room.end ? &m_rows.values[at] : nullptr;
}

// Progress is told in nodes: the value rows are most of the reading.
void ValueRowSink::Fill(sqlite3_value** c) {
    ValueRow* const value = NextRow();
    if (!value) {
        m_bOverflowed = true;
        Stop();
        return;
    }
    value->row = sqlite3_value_int64(c[0]);
    value->sound = ColumnsAre(c, kValueColumns, "value", value->row, m_problems);
    m_nHash += EntryHash::Of(c[1], c[2], c[0]);
    value->node = sqlite3_value_int64(c[1]);
    AssignBytes(value->name, c[2]);
    AssignBytes(value->value, c[3]);
    const size_t read = ++m_nRead;
    if (m_progress && m_nTotal > 0 && read % kProgressEvery == 0)
        m_progress(static_cast<size_t>(static_cast<double>(m_nNodes) * read / m_nTotal), m_nNodes);
    if (m_room.watcher && read % kPublishEvery == 0 && !m_room.watcher->Published(read)) Stop();
}

RowReading::~RowReading() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopped = true;
    }
    Join();
}

// The threads that wait for a plan, after those that make it. Without all
// three threads, those started are stopped, and told that the others are
// done, as soon as they can be.
bool RowReading::Start(const std::string& name) {
    try {
        m_secondThread = std::thread([this, name] { ReadSecond(name); });
    } catch (const std::system_error&) {
        return false;
    }
    try {
        m_firstThread = std::thread([this, name] { ReadFirst(name); });
        m_upperNodesThread = std::thread([this, name] { ReadUpperNodes(name); });
    } catch (const std::system_error&) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bStopped = true;
            if (!m_firstThread.joinable()) m_first.done = true;
            m_upperNodes.done = true;
            m_changed.notify_all();
        }
        Join();
        return false;
    }
    return true;
}

// Whatever the work ends with, the part is done, and so told.
template <typename Work>
void RowReading::RunPart(Part& part, Work work) {
    try {
        work();
    } catch (...) {
        part.failure = std::current_exception();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    part.done = true;
    m_news.valuesRead = InPlace();
    m_changed.notify_all();
}

RowReading::PlanMaker::~PlanMaker() {
    Plan failed;
    failed.failed = true;
    m_reading.MakePlan(m_plan, failed);
}

// One read transaction for all its scans, which ends with the connection.
void RowReading::ReadFirst(const std::string& name) {
    RunPart(m_first, [&] {
        PlanMaker nodePlan(*this, m_nodePlan);
        std::string why;
        Peek peek = OpenPeek(name, why);
        ScanFunction function;
        if (!peek) {
            m_first.error = "the file could not be read beside its store (" + why + ")";
            return;
        }
        if (!ReadNodes(peek.get(), function)) return;
        const Plan plan = WaitForPlan(m_plan);
        if (plan.failed) return;
        if (plan.split)
            ReadValues(peek.get(), function, m_first, 0, plan.firstEnd,
                       "SELECT 1 FROM value WHERE id < ?1 AND geo2d_take(id, node, name, value)", {plan.middle});
        else
            ReadValues(peek.get(), function, m_first, 0, plan.firstEnd,
                       "SELECT 1 FROM value WHERE geo2d_take(id, node, name, value)", {});
    });
}

// The first thread reads half of the node rows before its value rows: the
// two end about together when it takes half of the value rows beyond as
// many as half the nodes.
void RowReading::ReadSecond(const std::string& name) {
    RunPart(m_second, [&] {
        PlanMaker valuePlan(*this, m_plan);
        std::string why;
        Peek peek = OpenPeek(name, why);
        ScanFunction function;
        if (!peek) {
            m_second.error = "the file could not be read beside its store (" + why + ")";
            return;
        }
        if (sqlite3_exec(peek.get(), "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
            m_second.error = sqlite3_errmsg(peek.get());
            return;
        }
        const Plan plan = PlanRows(peek.get(), "value", NodeRoom(peek.get()) / 2);
        m_rows.values.resize(plan.room);
        MakePlan(m_plan, plan);
        if (!plan.split) m_second.whole = true;
        else
            ReadValues(peek.get(), function, m_second, plan.firstEnd, plan.room,
                       "SELECT 1 FROM value WHERE id >= ?1 AND geo2d_take(id, node, name, value)", {plan.middle});
    });
    Settle();
}

void RowReading::ReadUpperNodes(const std::string& name) {
    RunPart(m_upperNodes, [&] {
        std::string why;
        Peek peek = OpenPeek(name, why);
        ScanFunction function;
        if (!peek) {
            m_upperNodes.error = "the file could not be read beside its store (" + why + ")";
            return;
        }
        if (sqlite3_exec(peek.get(), "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
            m_upperNodes.error = sqlite3_errmsg(peek.get());
            return;
        }
        const Plan plan = WaitForPlan(m_nodePlan);
        if (plan.failed) return;
        if (!plan.split) m_upperNodes.whole = true;
        else
            ReadNodePart(peek.get(), function, m_upperNodes, plan.firstEnd, plan.room,
                         "SELECT 1 FROM node WHERE id >= ?1 AND "
                         "geo2d_take(id, parent, ord, name, alias, url, last_ord, sub_count)",
                         {plan.middle});
    });
}

// The lower node rows here, the higher on the third thread, both halves the
// same size; then the node rows are told.
bool RowReading::ReadNodes(sqlite3* db, ScanFunction& function) {
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
        m_first.error = sqlite3_errmsg(db);
        return false;
    }
    const Plan plan = PlanRows(db, "node", 0);
    m_rows.nodes.resize(plan.room);
    MakePlan(m_nodePlan, plan);
    if (plan.split)
        ReadNodePart(db, function, m_lowerNodes, 0, plan.firstEnd,
                     "SELECT 1 FROM node WHERE id < ?1 AND "
                     "geo2d_take(id, parent, ord, name, alias, url, last_ord, sub_count)",
                     {plan.middle});
    else
        ReadNodePart(db, function, m_lowerNodes, 0, plan.firstEnd,
                     "SELECT 1 FROM node WHERE geo2d_take(id, parent, ord, name, alias, url, last_ord, sub_count)", {});
    if (!SettleNodes()) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_news.nodesRead = true;
    m_changed.notify_all();
    return !m_bStopped;
}

void RowReading::ReadNodePart(sqlite3* db, ScanFunction& function, Part& part, size_t first, size_t end,
                              const char* sql, std::initializer_list<long long> parameters) {
    NodeRowSink sink(m_rows, part.problems, first, end);
    const int rc = ScanOn(db, function, sql, sink, parameters);
    sink.RethrowAnyFailure();
    if (sink.Overflowed())
        part.error = "the file is corrupt (the node table holds more rows than its ids and its count allow)";
    else if (rc != SQLITE_DONE)
        part.error = sqlite3_errmsg(db);
    std::lock_guard<std::mutex> lock(m_mutex);
    part.read = sink.Read();
    part.whole = rc == SQLITE_DONE && part.error.empty();
}

// Once the higher node rows are in too, they close up on the lower where
// the lower ids left room unused, the room ends with the last row, and the
// rows' problems go into rows.problems, the lower first. Where either half
// failed, the first thread's reading fails with its why.
bool RowReading::SettleNodes() {
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_upperNodes.done; });
    }
    if (!m_lowerNodes.whole || !m_upperNodes.whole || m_upperNodes.failure) {
        m_first.error = !m_lowerNodes.error.empty() ? m_lowerNodes.error : m_upperNodes.error;
        return false;
    }
    auto& nodes = m_rows.nodes;
    size_t inPlace = m_lowerNodes.read;
    if (m_nodePlan.split) {
        const auto from = nodes.begin() + static_cast<std::ptrdiff_t>(m_nodePlan.firstEnd);
        if (m_lowerNodes.read < m_nodePlan.firstEnd)
            std::move(from, from + static_cast<std::ptrdiff_t>(m_upperNodes.read),
                      nodes.begin() + static_cast<std::ptrdiff_t>(m_lowerNodes.read));
        inPlace += m_upperNodes.read;
    }
    nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(inPlace), nodes.end());
    for (const Part* part : {&m_lowerNodes, &m_upperNodes})
        m_rows.problems.insert(m_rows.problems.end(), part->problems.begin(), part->problems.end());
    return true;
}

// Room for every row the table holds, which are counted. Where their ids
// are dense (ids are never reused, and few rows are removed), room for the
// span of the ids instead, each row where its id puts it, and the rows read
// in two parts; where more than half of the span is unused, room for the
// rows counted, and the rows read whole by the first thread, so that no
// room is made, and filled, for rows that are not there. The lower part's
// thread has other rows to read first, about as long to read, row for row,
// as headStart of these: the two parts end together when it takes half of
// the rows beyond those.
RowReading::Plan RowReading::PlanRows(sqlite3* db, const char* table, size_t headStart) {
    Plan plan;
    plan.made = true;
    const std::string from = std::string(" FROM ") + table;
    long long count = 0, highest = 0, lowest = 0;
    if (!OneNumber(db, ("SELECT count(*)" + from).c_str(), count) || count <= 0) return plan;
    plan.room = plan.firstEnd = static_cast<size_t>(count);
    if (!OneNumber(db, ("SELECT max(id)" + from).c_str(), highest) ||
        !OneNumber(db, ("SELECT min(id)" + from).c_str(), lowest) || highest < lowest)
        return plan;
    const unsigned long long span = static_cast<unsigned long long>(highest) - static_cast<unsigned long long>(lowest);
    if (span >= 2 * static_cast<unsigned long long>(count) + ValueRowSink::kPublishEvery) return plan;
    plan.room = static_cast<size_t>(span) + 1;
    plan.firstEnd = plan.room > headStart ? (plan.room - headStart) / 2 : 0;
    plan.middle = lowest + static_cast<long long>(plan.firstEnd);
    plan.split = true;
    return plan;
}

void RowReading::MakePlan(Plan& target, const Plan& plan) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (target.made) return;
    target = plan;
    target.made = true;
    if (&target == &m_plan) m_news.valueRoom = plan.room;
    m_changed.notify_all();
}

RowReading::Plan RowReading::WaitForPlan(const Plan& plan) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return plan.made; });
    return plan;
}

void RowReading::ReadValues(sqlite3* db, ScanFunction& function, Part& part, size_t first, size_t end,
                            const char* sql, std::initializer_list<long long> parameters) {
    ValueRowSink sink(m_rows, part.problems, ValueRowSink::Room{first, end, &part});
    const int rc = ScanOn(db, function, sql, sink, parameters);
    sink.RethrowAnyFailure();
    if (sink.Overflowed())
        part.error = "the file is corrupt (the value table holds more rows than its ids and its count allow)";
    else if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        part.error = sqlite3_errmsg(db);
    std::lock_guard<std::mutex> lock(m_mutex);
    part.read = sink.Read();
    part.hash = sink.Hash();
    part.whole = rc == SQLITE_DONE && part.error.empty();
}

bool RowReading::Published(Part& part, size_t count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    part.read = count;
    const size_t inPlace = InPlace();
    if (inPlace != m_news.valuesRead) {
        m_news.valuesRead = inPlace;
        m_changed.notify_all();
    }
    return !m_bStopped;
}

// Under the mutex: the value rows in place from the first on. The second
// part's follow on once the first part's fill their room.
size_t RowReading::InPlace() const {
    if (!m_first.done || m_first.read < m_plan.firstEnd) return m_first.read;
    return m_plan.firstEnd + m_second.read;
}

// The second thread, its part done: once the first is done too, the second
// part's rows close up on the first's where the lower ids left room unused
// (ids of removed rows), and the room ends with the last row.
void RowReading::Settle() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return m_first.done; });
    const bool whole = m_first.whole && m_second.whole && !m_first.failure && !m_second.failure;
    size_t inPlace = InPlace();
    lock.unlock();
    auto& values = m_rows.values;
    if (whole && inPlace < m_first.read + m_second.read) {
        const auto from = values.begin() + static_cast<std::ptrdiff_t>(m_plan.firstEnd);
        std::move(from, from + static_cast<std::ptrdiff_t>(m_second.read),
                  values.begin() + static_cast<std::ptrdiff_t>(m_first.read));
        inPlace = m_first.read + m_second.read;
    }
    if (inPlace < values.size()) values.erase(values.begin() + static_cast<std::ptrdiff_t>(inPlace), values.end());
    lock.lock();
    m_news.valuesRead = inPlace;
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
    for (std::thread* thread : {&m_firstThread, &m_secondThread, &m_upperNodesThread})
        if (thread->joinable()) thread->join();
}

bool RowReading::Finish(std::string& error) {
    Join();
    for (const Part* part : {&m_first, &m_second, &m_upperNodes})
        if (part->failure) std::rethrow_exception(part->failure);
    for (const Part* part : {&m_first, &m_second})
        m_rows.problems.insert(m_rows.problems.end(), part->problems.begin(), part->problems.end());
    error = !m_first.error.empty() ? m_first.error : m_second.error;
    return error.empty() && m_first.whole && m_second.whole && m_news.over &&
           m_news.valuesRead == m_rows.values.size();
}

}  // namespace geo2d::nodestore
