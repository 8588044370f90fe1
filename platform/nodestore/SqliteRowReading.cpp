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

// Progress is told in nodes: the value rows are most of the reading.
void ValueRowSink::Fill(sqlite3_value** c) {
    ValueRow& value = m_values.emplace_back();
    value.row = sqlite3_value_int64(c[0]);
    value.sound = ColumnsAre(c, kValueColumns, "value", value.row, m_problems);
    m_nHash += EntryHash::Of(c[1], c[2], c[0]);
    value.node = sqlite3_value_int64(c[1]);
    AssignBytes(value.name, c[2]);
    AssignBytes(value.value, c[3]);
    const size_t read = m_values.size();
    if (m_progress && m_nTotal > 0 && read % kProgressEvery == 0)
        m_progress(static_cast<size_t>(static_cast<double>(m_nNodes) * read / m_nTotal), m_nNodes);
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

// Whatever the work ends with, the part is done, and so told; the reading
// is over once both threads that read values are done.
template <typename Work>
void RowReading::RunPart(Part& part, Work work) {
    try {
        work();
    } catch (...) {
        part.failure = std::current_exception();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    part.done = true;
    m_news.over = m_first.done && m_second.done;
    m_changed.notify_all();
}

RowReading::PlanMaker::~PlanMaker() {
    Plan failed;
    failed.failed = true;
    m_reading.MakePlan(m_plan, failed);
}

void RowReading::ReadFirst(const std::string& name) {
    RunPart(m_first, [&] {
        PlanMaker nodePlan(*this, m_nodePlan);
        const Peek peek = OpenForReading(name, m_first);
        ScanFunction function;
        if (peek && ReadNodes(peek.get(), function) && WaitForPieces()) ReadPieces(peek.get(), function, m_first);
    });
}

// The pieces are planned whatever happens, so that the first thread never
// waits for them in vain.
void RowReading::ReadSecond(const std::string& name) {
    RunPart(m_second, [&] {
        struct Unplanned {
            RowReading& reading;
            ~Unplanned() {
                Pieces failed;
                failed.failed = true;
                reading.MakePieces(failed);
            }
        } unplanned{*this};
        const Peek peek = OpenForReading(name, m_second);
        ScanFunction function;
        if (peek && PlanPieces(peek.get()) && WaitForPieces()) ReadPieces(peek.get(), function, m_second);
    });
}

void RowReading::ReadUpperNodes(const std::string& name) {
    RunPart(m_upperNodes, [&] {
        const Peek peek = OpenForReading(name, m_upperNodes);
        if (!peek) return;
        ScanFunction function;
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

// A peek in its read transaction, which ends with it; null, with why in the
// part, when the file cannot be read beside its store.
Peek RowReading::OpenForReading(const std::string& name, Part& part) {
    std::string why;
    Peek peek = OpenPeek(name, why);
    if (!peek) {
        part.error = "the file could not be read beside its store (" + why + ")";
        return nullptr;
    }
    if (sqlite3_exec(peek.get(), "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
        part.error = sqlite3_errmsg(peek.get());
        return nullptr;
    }
    return peek;
}

// The lower node rows here, the higher on the third thread, both halves the
// same size; then the node rows are told, with the value rows placed
// meanwhile.
bool RowReading::ReadNodes(sqlite3* db, ScanFunction& function) {
    const Plan plan = PlanNodes(db);
    if (plan.failed) {
        m_first.error = sqlite3_errmsg(db);
        return false;
    }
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
    m_news.valuesRead = m_rows.values.size();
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

// Room for every node row, which are counted. Where their ids are dense
// (ids are never reused, and few rows are removed), room for the span of
// the ids instead, each row where its id puts it, and the rows read in two
// halves; where more than half of the span is unused, room for the rows
// counted, and the rows read whole, so that no room is made, and filled,
// for rows that are not there.
RowReading::Plan RowReading::PlanNodes(sqlite3* db) {
    Plan plan;
    plan.made = true;
    long long count = 0, highest = 0, lowest = 0;
    if (!OneNumber(db, "SELECT count(*) FROM node", count)) {
        plan.failed = true;
        return plan;
    }
    if (count <= 0) return plan;
    plan.room = plan.firstEnd = static_cast<size_t>(count);
    if (!OneNumber(db, "SELECT max(id) FROM node", highest) || !OneNumber(db, "SELECT min(id) FROM node", lowest) ||
        highest < lowest)
        return plan;
    const unsigned long long span = static_cast<unsigned long long>(highest) - static_cast<unsigned long long>(lowest);
    if (span >= 2 * static_cast<unsigned long long>(count) + kRowsPerPiece) return plan;
    plan.room = static_cast<size_t>(span) + 1;
    plan.firstEnd = plan.room / 2;
    plan.middle = lowest + static_cast<long long>(plan.firstEnd);
    plan.split = true;
    return plan;
}

void RowReading::MakePlan(Plan& target, const Plan& plan) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (target.made) return;
    target = plan;
    target.made = true;
    m_changed.notify_all();
}

RowReading::Plan RowReading::WaitForPlan(const Plan& plan) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return plan.made; });
    return plan;
}

// Room for every value row, which are counted, and pieces of about
// kRowsPerPiece rows each, as the rows spread over the span of their ids
// (a damaged file's far-off id makes a few pieces of a wide span). The
// pieces' ids are computed without overflow whatever the span. False, with
// why in the second part, when the table cannot be counted.
bool RowReading::PlanPieces(sqlite3* db) {
    Pieces pieces;
    long long count = 0;
    if (!OneNumber(db, "SELECT count(*) FROM value", count) ||
        (count > 0 && (!OneNumber(db, "SELECT max(id) FROM value", pieces.highest) ||
                       !OneNumber(db, "SELECT min(id) FROM value", pieces.lowest) ||
                       pieces.highest < pieces.lowest))) {
        m_second.error = sqlite3_errmsg(db);
        return false;
    }
    if (count > 0) {
        pieces.rows = static_cast<size_t>(count);
        const unsigned long long span =
            static_cast<unsigned long long>(pieces.highest) - static_cast<unsigned long long>(pieces.lowest);
        const unsigned long long wanted = (pieces.rows + kRowsPerPiece - 1) / kRowsPerPiece;
        pieces.width = span / wanted + 1;
        pieces.count = static_cast<size_t>(span / pieces.width + 1);
    }
    MakePieces(pieces);
    return true;
}

// The room is made under the mutex: the first thread may be telling the
// node rows, and the value rows placed so far with them.
void RowReading::MakePieces(const Pieces& pieces) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pieces.made) return;
    m_rows.values.reserve(pieces.rows);
    m_pieces = pieces;
    m_pieces.made = true;
    m_news.valueRoom = pieces.rows;
    m_changed.notify_all();
}

bool RowReading::WaitForPieces() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return m_pieces.made; });
    return !m_pieces.failed;
}

// Piece after piece until none is left, the reading stops, or one fails.
void RowReading::ReadPieces(sqlite3* db, ScanFunction& function, Part& part) {
    size_t at = 0;
    long long first = 0, last = 0;
    while (TakePiece(at, first, last)) {
        Piece piece;
        piece.rows.reserve(kRowsPerPiece + kRowsPerPiece / 2);
        ValueRowSink sink(piece.rows, piece.problems);
        const int rc = ScanOn(db, function,
                              "SELECT 1 FROM value WHERE id >= ?1 AND id <= ?2 AND geo2d_take(id, node, name, value)",
                              sink, {first, last});
        sink.RethrowAnyFailure();
        if (rc != SQLITE_DONE) {
            std::lock_guard<std::mutex> lock(m_mutex);
            part.error = sqlite3_errmsg(db);
            m_bPieceFailed = true;
            return;
        }
        part.hash += sink.Hash();
        PlacePiece(at, std::move(piece));
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    part.whole = !m_bStopped && part.error.empty();
}

bool RowReading::TakePiece(size_t& piece, long long& first, long long& last) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bStopped || m_bPieceFailed || !m_strPlacingError.empty() || m_pieces.nextToTake >= m_pieces.count)
        return false;
    piece = m_pieces.nextToTake++;
    const unsigned long long from = static_cast<unsigned long long>(m_pieces.lowest) + piece * m_pieces.width;
    const unsigned long long room = static_cast<unsigned long long>(m_pieces.highest) - from;
    first = static_cast<long long>(from);
    last = static_cast<long long>(from + std::min(room, m_pieces.width - 1));
    return true;
}

// A piece read goes in at once when its turn has come, with every piece
// after it that waits; else it waits. Placing never grows the room: a file
// with more value rows than it counted is corrupt.
void RowReading::PlacePiece(size_t at, Piece&& piece) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pieces.waiting.emplace(at, std::move(piece));
    auto& values = m_rows.values;
    while (!m_pieces.waiting.empty() && m_pieces.waiting.begin()->first == m_pieces.nextToPlace) {
        Piece& next = m_pieces.waiting.begin()->second;
        if (next.rows.size() > values.capacity() - values.size()) {
            m_strPlacingError = "the file is corrupt (the value table holds more rows than it counts)";
            m_pieces.waiting.clear();
            break;
        }
        for (ValueRow& row : next.rows) values.push_back(std::move(row));
        m_valueProblems.insert(m_valueProblems.end(), next.problems.begin(), next.problems.end());
        m_pieces.waiting.erase(m_pieces.waiting.begin());
        ++m_pieces.nextToPlace;
    }
    if (m_news.nodesRead && m_news.valuesRead != values.size()) {
        m_news.valuesRead = values.size();
        m_changed.notify_all();
    }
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
    m_rows.problems.insert(m_rows.problems.end(), m_valueProblems.begin(), m_valueProblems.end());
    error = !m_first.error.empty() ? m_first.error : !m_second.error.empty() ? m_second.error : m_strPlacingError;
    return error.empty() && m_first.whole && m_second.whole && m_news.over &&
           m_pieces.nextToPlace == m_pieces.count && m_news.valuesRead == m_rows.values.size();
}

}  // namespace geo2d::nodestore
