// The checks of a file being opened, on a peek and a thread of their own or
// on the store's connection; see SqliteOpeningChecks.h.
#include "platform/nodestore/SqliteOpeningChecks.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <memory>
#include <unordered_map>

#include "platform/nodestore/SqlitePeek.h"
#include "platform/nodestore/SqliteRowReading.h"
#include "platform/nodestore/SqliteScan.h"
#include "platform/nodestore/SqliteSql.h"
#include "platform/nodestore/StoreThreads.h"

namespace geo2d::nodestore {

namespace {

std::string Corrupt(const std::string& what) {
    std::string line = what;
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    return "the file is corrupt (" + line + ")";
}

// Why a check's statement failed: damage, or what kept it from running.
std::string ScanProblem(sqlite3* db, int rc) {
    const int primary = rc & 0xff;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) return Corrupt(sqlite3_errmsg(db));
    return std::string("the file could not be checked (") + sqlite3_errmsg(db) + ")";
}

// The check of every page of the file.
std::string CheckPages(sqlite3* db) {
    Statement statement;
    const int prepared = Prepare(db, sql::kQuickCheck, statement);
    if (prepared != SQLITE_OK) return ScanProblem(db, prepared);
    const int rc = sqlite3_step(statement.get());
    if (rc != SQLITE_ROW) return ScanProblem(db, rc);
    const unsigned char* line = sqlite3_column_text(statement.get(), 0);
    const std::string verdict = line ? reinterpret_cast<const char*>(line) : "";
    return verdict == "ok" ? std::string() : Corrupt(verdict);
}

template <typename Keys>
std::string CompareIndex(sqlite3* db, ScanFunction& function, const char* index, const char* table, const char* sql,
                         const Keys& keys) {
    IndexComparison<Keys> comparison(index, table, keys, 2);
    const int rc = ScanOn(db, function, sql, comparison);
    return comparison.Problem(rc == SQLITE_ROW ? SQLITE_DONE : rc, sqlite3_errmsg(db));
}

// The keys of the node table's rows, in id order, for both of its indexes:
// the rows the store read, or the keys read here.
struct NodeKey {
    long long id = 0;
    long long parent = 0;
    long long order = 0;
    std::string name;
    bool sound = true;
};

class NodeKeySink : public FillingSink {
public:
    explicit NodeKeySink(std::vector<NodeKey>& keys) : m_keys(keys) {}

private:
    void Fill(sqlite3_value** c) override {
        NodeKey& key = m_keys.emplace_back();
        key.id = sqlite3_value_int64(c[0]);
        key.parent = sqlite3_value_int64(c[1]);
        key.order = sqlite3_value_int64(c[2]);
        key.sound = sqlite3_value_type(c[1]) == SQLITE_INTEGER && sqlite3_value_type(c[2]) == SQLITE_INTEGER &&
                    sqlite3_value_type(c[3]) == SQLITE_BLOB;
        const char* name = key.sound ? static_cast<const char*>(sqlite3_value_blob(c[3])) : nullptr;
        if (name) key.name.assign(name, static_cast<size_t>(sqlite3_value_bytes(c[3])));
    }
    std::vector<NodeKey>& m_keys;
};

// The node rows as node_by_name (byName) or node_by_order sees them; Row is
// NodeKey or NodeRow.
template <typename Row>
class NodeKeys {
public:
    NodeKeys(const std::vector<Row>& keys, bool byName) : m_keys(keys), m_bByName(byName) {}
    size_t Size() const { return m_keys.size(); }
    long long Id(size_t i) const { return m_keys[i].id; }
    bool Sound(size_t i) const { return m_keys[i].sound; }
    bool Matches(sqlite3_value** e, size_t i) const {
        const Row& key = m_keys[i];
        return IsInteger(e[0], key.parent) && (m_bByName ? IsBytes(e[1], key.name) : IsInteger(e[1], key.order));
    }
    bool SameKey(size_t i, size_t j) const {
        const Row& a = m_keys[i];
        const Row& b = m_keys[j];
        return a.parent == b.parent && (m_bByName ? a.name == b.name : a.order == b.order);
    }

private:
    const std::vector<Row>& m_keys;
    bool m_bByName;
};

template <typename Row>
std::string CompareNodeIndexes(sqlite3* db, ScanFunction& function, const std::vector<Row>& rows) {
    std::string problem =
        CompareIndex(db, function, "node_by_name", "node", sql::kScanNodeByName, NodeKeys<Row>(rows, true));
    if (!problem.empty()) return problem;
    return CompareIndex(db, function, "node_by_order", "node", sql::kScanNodeByOrder, NodeKeys<Row>(rows, false));
}

// Against the rows the store gave, or else against the keys read here.
std::string CheckNodeIndexes(sqlite3* db, ScanFunction& function, GivenRows& given) {
    if (const std::vector<NodeRow>* nodes = given.TakeNodes()) return CompareNodeIndexes(db, function, *nodes);
    std::vector<NodeKey> keys;
    NodeKeySink sink(keys);
    const int rc = ScanOn(db, function, sql::kScanNodeKeys, sink);
    sink.RethrowAnyFailure();
    if (rc != SQLITE_DONE) return ScanProblem(db, rc);
    return CompareNodeIndexes(db, function, keys);
}

// The keys of the value table's rows, in id order; the few names values
// have are kept once each.
struct ValueKey {
    long long id = 0;
    long long node = 0;
    uint32_t name = 0;
    bool sound = true;
};

class ValueKeySink : public FillingSink {
public:
    ValueKeySink(std::vector<ValueKey>& keys, std::vector<std::string>& names) : m_keys(keys), m_names(names) {}

private:
    void Fill(sqlite3_value** c) override {
        ValueKey& key = m_keys.emplace_back();
        key.id = sqlite3_value_int64(c[0]);
        key.node = sqlite3_value_int64(c[1]);
        key.sound = sqlite3_value_type(c[1]) == SQLITE_INTEGER && sqlite3_value_type(c[2]) == SQLITE_BLOB;
        if (key.sound) key.name = NameOf(c[2]);
    }
    // A node's values come mostly in the order of the one before: the name
    // after the last one found is tried first.
    uint32_t NameOf(sqlite3_value* column) {
        const char* data = static_cast<const char*>(sqlite3_value_blob(column));
        const size_t size = static_cast<size_t>(sqlite3_value_bytes(column));
        const uint32_t next = m_nLast + 1 < m_names.size() ? m_nLast + 1 : 0;
        if (next < m_names.size() && IsBytes(column, m_names[next])) return m_nLast = next;
        std::string name(data ? data : "", size);
        auto found = m_index.find(name);
        if (found != m_index.end()) return m_nLast = found->second;
        const uint32_t added = static_cast<uint32_t>(m_names.size());
        m_names.push_back(name);
        m_index.emplace(std::move(name), added);
        return m_nLast = added;
    }
    std::vector<ValueKey>& m_keys;
    std::vector<std::string>& m_names;
    std::unordered_map<std::string, uint32_t> m_index;
    uint32_t m_nLast = 0;
};

class ValueKeys {
public:
    ValueKeys(const std::vector<ValueKey>& keys, const std::vector<std::string>& names) : m_keys(keys), m_names(names) {}
    size_t Size() const { return m_keys.size(); }
    long long Id(size_t i) const { return m_keys[i].id; }
    bool Sound(size_t i) const { return m_keys[i].sound; }
    bool Matches(sqlite3_value** e, size_t i) const {
        return IsInteger(e[0], m_keys[i].node) && IsBytes(e[1], m_names[m_keys[i].name]);
    }
    bool SameKey(size_t i, size_t j) const {
        return m_keys[i].node == m_keys[j].node && m_keys[i].name == m_keys[j].name;
    }

private:
    const std::vector<ValueKey>& m_keys;
    const std::vector<std::string>& m_names;
};

// The value index compared with the rows entry by entry, which names the
// row where they disagree.
std::string CompareValueIndexWithRows(sqlite3* db, ScanFunction& function) {
    std::vector<ValueKey> keys;
    std::vector<std::string> names;
    ValueKeySink sink(keys, names);
    const int rc = ScanOn(db, function, sql::kScanValueKeys, sink);
    sink.RethrowAnyFailure();
    if (rc != SQLITE_DONE) return ScanProblem(db, rc);
    return CompareIndex(db, function, "value_by_name", "value", sql::kScanValueByName, ValueKeys(keys, names));
}

// The number of a table's rows or an index's entries and the sum of their
// EntryHash.
struct HashSum {
    size_t count = 0;
    uint64_t hash = 0;
};

// The value index's entries summed. A unique index holds no key twice, and
// entries of one key lie next to each other: an entry with the key of the
// one before it stops the scan, as does a name too long to keep for the
// next, and the entry-by-entry comparison then has the last word.
class EntrySumSink : public ScanSink {
public:
    bool Take(sqlite3_value** entry) noexcept override {
        ++sum.count;
        sum.hash += EntryHash::Of(entry[0], entry[1], entry[2]);
        return SameKeyAsBefore(entry[0], entry[1]);
    }
    HashSum sum;

private:
    bool SameKeyAsBefore(sqlite3_value* node, sqlite3_value* name) noexcept {
        const bool keyed = sqlite3_value_type(node) == SQLITE_INTEGER && sqlite3_value_type(name) == SQLITE_BLOB;
        if (!keyed) return m_bKept = false;
        const long long number = sqlite3_value_int64(node);
        const size_t size = static_cast<size_t>(sqlite3_value_bytes(name));
        if (size > sizeof m_name) return true;
        const char* bytes = static_cast<const char*>(sqlite3_value_blob(name));
        if (m_bKept && number == m_nNode && IsBytes(name, m_name, m_nName)) return true;
        m_bKept = true;
        m_nNode = number;
        m_nName = size;
        if (size > 0) std::memcpy(m_name, bytes, size);
        return false;
    }
    bool m_bKept = false;
    long long m_nNode = 0;
    size_t m_nName = 0;
    char m_name[256];
};

// The value rows summed, when the store read none.
class RowSumSink : public ScanSink {
public:
    bool Take(sqlite3_value** row) noexcept override {
        ++sum.count;
        sum.hash += EntryHash::Of(row[1], row[2], row[0]);
        return false;
    }
    HashSum sum;
};

bool SumValueRows(sqlite3* db, ScanFunction& function, HashSum& sum) {
    RowSumSink sink;
    const int rc = ScanOn(db, function, sql::kScanValueKeys, sink);
    sum = sink.sum;
    return rc == SQLITE_DONE;
}

// The value index's entries summed, then the rows' sum taken (takeRows, which
// may wait for the store's reading, else summed here): the index agrees with
// the rows when both sums and counts are equal, and is compared entry by
// entry, which finds where it disagrees, when they are not or when either
// sum could not be taken whole.
template <typename TakeRows>
std::string CheckValueIndex(sqlite3* db, ScanFunction& function, TakeRows takeRows) {
    EntrySumSink entries;
    const bool summed = ScanOn(db, function, sql::kScanValueByName, entries) == SQLITE_DONE;
    HashSum rows;
    const bool rowsSummed = takeRows(rows) || (summed && SumValueRows(db, function, rows));
    if (summed && rowsSummed && rows.count == entries.sum.count && rows.hash == entries.sum.hash) return std::string();
    return CompareValueIndexWithRows(db, function);
}

void Add(std::vector<std::string>& problems, const std::string& problem) {
    if (!problem.empty()) problems.push_back(problem);
}

}  // namespace

uint64_t EntryHash::Key() noexcept {
    static const uint64_t key = []() -> uint64_t {
        try {
            std::random_device device;
            return (static_cast<uint64_t>(device()) << 32) ^ device();
        } catch (...) {
            return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) *
                   0x9e3779b97f4a7c15ULL;
        }
    }();
    return key;
}

void GivenRows::GiveNodes(const std::vector<NodeRow>& nodes) {
    threads::MutexLock lock(m_mutex);
    if (m_bClosed || m_pNodes) return;
    m_pNodes = &nodes;
    m_changed.notify_all();
}

void GivenRows::GiveValues(const std::vector<ValueRow>& values, uint64_t unsoundHash) {
    threads::MutexLock lock(m_mutex);
    if (m_bClosed || m_pValues) return;
    m_pValues = &values;
    m_nUnsoundHash = unsoundHash;
    m_changed.notify_all();
}

void GivenRows::Close() {
    threads::MutexLock lock(m_mutex);
    m_bClosed = true;
    m_changed.notify_all();
}

const std::vector<NodeRow>* GivenRows::TakeNodes() {
    threads::MutexLock lock(m_mutex);
    while (!m_pNodes && !m_bClosed) lock.Wait(m_changed);
    return m_pNodes;
}

// The rows are summed outside the lock: they stay unchanged once given.
bool GivenRows::TakeValues(size_t& count, uint64_t& hash) {
    const std::vector<ValueRow>* values = nullptr;
    uint64_t unsound = 0;
    {
        threads::MutexLock lock(m_mutex);
        while (!m_pValues && !m_bClosed) lock.Wait(m_changed);
        values = m_pValues;
        unsound = m_nUnsoundHash;
    }
    if (!values) return false;
    count = values->size();
    hash = ValueRowsHash(*values, unsound);
    return true;
}

// The pages first, while the store reads the node rows; the value index is
// summed before its rows' sum is waited for.
std::vector<std::string> CheckOpenedFile(sqlite3* db, ScanFunction& function, GivenRows& given) {
    std::vector<std::string> problems;
    Add(problems, CheckPages(db));
    Add(problems, CheckNodeIndexes(db, function, given));
    Add(problems, CheckValueIndex(db, function, [&given](HashSum& rows) { return given.TakeValues(rows.count, rows.hash); }));
    return problems;
}

std::vector<std::string> CompareIndexesWithRows(sqlite3* db, ScanFunction& function, const StoreRows& rows,
                                                uint64_t unsoundHash) {
    std::vector<std::string> problems;
    Add(problems, CompareNodeIndexes(db, function, rows.nodes));
    Add(problems, CheckValueIndex(db, function, [&rows, unsoundHash](HashSum& sum) {
        sum.count = rows.values.size();
        sum.hash = ValueRowsHash(rows.values, unsoundHash);
        return true;
    }));
    return problems;
}

OpeningChecks::~OpeningChecks() { Join(); }

// The peek is opened here, on the store's thread, while the store holds its
// lock; the thread closes it when the checks are over.
bool OpeningChecks::Start(const std::string& name) {
    if (m_thread.joinable()) return false;
    std::string error;
    std::shared_ptr<sqlite3> peek(OpenPeek(name, error).release(), ClosePeek());
    if (!peek) return false;
    return StoreThreads().Start(m_thread, [this, peek]() mutable {
        try {
            ScanFunction function;
            m_problems = CheckOpenedFile(peek.get(), function, m_given);
        } catch (...) {
            m_failure = std::current_exception();
        }
        peek.reset();
    });
}

void OpeningChecks::Join() {
    m_given.Close();
    if (m_thread.joinable()) m_thread.join();
}

bool OpeningChecks::Passed() {
    Join();
    return !m_failure && m_problems.empty();
}

std::vector<std::string> OpeningChecks::Wait() {
    Join();
    if (m_failure) std::rethrow_exception(m_failure);
    return m_problems;
}

}  // namespace geo2d::nodestore
